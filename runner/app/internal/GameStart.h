// Starting the game in the first room of the room order, and ending it with
// every live room freed.
#pragma once

// Starts the game: the per-event object lists built, the game information
// back to its start values, the live room array sized to the room list, then
// the first room of the room order entered (an empty order is reported and
// ends the game).
void StartGame();
// Ends the current game: the room is left with Room End and Game End, every
// live room copy and the instances in transit are freed. Harmless when no
// room was entered.
void EndGame();
