// Saved games: a snapshot of the running game (the game-wide state, the global
// variables, every live room with its backgrounds, views, tiles and instances,
// and the on-screen virtual keys) written into a buffer or a file, and restored
// at the start of the next step. A restore parses and checks the whole
// snapshot first and applies it only when all of it is sound.
#pragma once

#include <cstdint>
#include <vector>

class IBuffer;
class CRoomData;
class CRecordReader;
struct CRoomBackdrop;
struct CRoomView;
struct CRoomTile;

inline constexpr int32_t kSavedGameVersion = 851;

// One on-screen virtual key as the snapshot stores it.
struct SavedVirtualKey {
    int16_t flags = 0;
    int16_t index = 0;
    int32_t words[10] = {};
};

// The input layer's on-screen virtual keys as the snapshot stores them, and
// back into the input layer's table.
std::vector<SavedVirtualKey> SavedGame_CollectVirtualKeys();
void SavedGame_RestoreVirtualKeys(const std::vector<SavedVirtualKey>& keys);

// game_save: the snapshot written to the file in the save area.
bool Game_SaveToFile(const char* fileName);
// game_save_buffer: the snapshot written at the buffer's position; false when
// no buffer has that index.
bool Game_SaveToBuffer(int32_t bufferIndex);
// game_load: the whole file read into a new buffer, which is queued.
bool Game_LoadFromFile(const char* fileName);
// game_load_buffer: the buffer queued, to be read from its current position.
bool Game_QueueLoad(int32_t bufferIndex);
// First thing in the step: restores the queued snapshot; true when one was
// restored. A damaged snapshot restores nothing and logs a warning.
bool Game_ApplyQueuedSnapshot();
// Drops the queue (and frees a file-load buffer); game end and tests.
void Game_ClearLoadQueue();

// The block writers, in the snapshot's order.
void Game_WriteState(IBuffer* buffer);
void Game_WriteRooms(IBuffer* buffer);
void VirtualKey_Save(IBuffer* buffer);
void Room_WriteToBuffer(CRoomData* room, IBuffer* buffer);

