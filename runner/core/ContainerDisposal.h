// How a container disposes of the items it lets go of when it is cleared or an
// entry is deleted: kept, deleted as objects, or freed as memory-manager blocks.
#pragma once

#include "core/MemoryManager.h"

#include <type_traits>

enum class ContainerDisposal : int {
    Keep = 0,          // the item is left alone; its owner lives elsewhere
    DeleteObject = 1,  // `delete item`: the destructor runs, then the storage goes back
    FreeBlock = 2,     // the item's storage is freed as a block; no destructor runs
};

// An untyped item has no destructor to run, so deleting it only releases its block.
template <class T>
void Container_Dispose(T* item, ContainerDisposal mode) {
    if (item == nullptr) return;
    switch (mode) {
        case ContainerDisposal::Keep:
            return;
        case ContainerDisposal::DeleteObject:
            if constexpr (std::is_void_v<T>) {
                MemoryManager_FreeBlock(const_cast<void*>(static_cast<const void*>(item)));
            } else {
                delete item;
            }
            return;
        case ContainerDisposal::FreeBlock:
            MemoryManager_FreeBlock(const_cast<void*>(static_cast<const void*>(item)));
            return;
    }
}
