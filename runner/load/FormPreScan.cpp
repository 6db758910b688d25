// The first pass over the container, before any window exists: the string
// table, the header (which registers the built-in functions), the bytecode
// entries and the binding of the bytecode's variable references.
#include "load/FormLoader.h"

#include "code/GameCode.h"
#include "code/VMStrings.h"
#include "core/Console.h"
#include "graphics/Display.h"
#include "load/internal/BytecodeBinding.h"
#include "load/internal/ContainerCheck.h"
#include "load/FormLinks.h"
#include "load/internal/GameHeaderChunk.h"
#include "load/internal/GameOptionsChunk.h"

FormLoaderState g_FormLoader;

namespace {

void TakeStringTable(const ContainerView& view, const ContainerChunk& chunk) {
    g_NormalConsole->Output("ID_STRG\n");
    g_FormLoader.stringCount = view.WordUnchecked(chunk.bodyOffset);
    g_FormLoader.stringReferences = view.Base() + chunk.bodyOffset + kListCountBytes;
    VMStrings_SetContainerTable(g_FormLoader.stringCount, g_FormLoader.stringReferences);
}

void TakeHeader(const ContainerView& view, const ContainerChunk& chunk) {
    GameHeader_PreScan(view, chunk);
    g_FormLoader.headerGeneration = kHeaderGeneration800;
    g_NormalConsole->Output("InitFWLFunctions\n");
    if (g_FormLinks.registerBuiltinFunctions != nullptr) g_FormLinks.registerBuiltinFunctions();
}

void TakeBytecodeEntries(const ContainerView& view, const ContainerChunk& chunk) {
    g_NormalConsole->Output("Code_Load()\n");
    GameCode_SetBytecodeEntries(true, view.WordUnchecked(chunk.bodyOffset),
                                view.Base() + chunk.bodyOffset + kListCountBytes);
}

bool TakeVariableReferences(const ContainerView& view, const ContainerChunk& chunk) {
    g_NormalConsole->Output("VARI_Load()\n");
    if (!Code_BindVariableRefs(view, chunk)) return false;
    g_FormLoader.variableChunk = view.Base() + chunk.bodyOffset;
    g_FormLoader.variableWords = chunk.length / kWordBytes;
    return true;
}

}  // namespace

bool Form_PreScan(uint8_t* container, uint32_t size) {
    const ContainerView view(container, size);
    g_FormLoader.container = view;
    GameCode_SetContainer(container, view.Size());
    if (!Form_CheckContainer(view) || !Form_CheckOccurrences(view, true)) return false;
    ContainerChunk chunk;
    bool keepsFullScreenPicture = false;
    for (uint64_t offset = kFormHeadBytes; offset < view.Size(); offset = chunk.EndOffset()) {
        if (!Container_ChunkForWalk(view, offset, kGameContainerSource, &chunk)) return false;
        if (chunk.length == 0) continue;
        switch (chunk.tag) {
            case kTagSTRG: TakeStringTable(view, chunk); break;
            case kTagGEN7:
            case kTagGEN8:
            case kTagGENL: TakeHeader(view, chunk); break;
            case kTagCODE: TakeBytecodeEntries(view, chunk); break;
            case kTagOPTN: keepsFullScreenPicture = Options_ChunkKeepsFullScreenPicture(view, chunk); break;
            case kTagVARI:
                if (!TakeVariableReferences(view, chunk)) return false;
                break;
            default: break;
        }
    }
    // A game made for the full screen keeps its full-screen picture in a window
    // ("-inawindow" aside). The display is told before the window and the device
    // are made, so that the device is made at the picture's size rather than
    // reset to it as the first frame begins; the options themselves are read
    // with the other chunks.
    Display_SetKeepsFullScreenPicture(keepsFullScreenPicture);
    return true;
}
