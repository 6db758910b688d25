// Starting the game in its first room and ending it. The rooms themselves come
// with the room list; until then the game starts and ends without a room.
#pragma once

// Starts the game: the game information back to its start values, then the
// first room of the room order.
void StartGame();
// Ends the current game; harmless when no room was entered.
void EndGame();
