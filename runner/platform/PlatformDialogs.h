// The questions game code asks the person playing. Until the dialog layer
// arrives a question is written to the error console and answered at once with
// the default answer: nothing ever waits.
#pragma once

// Asks a question the person playing confirms or declines; true when confirmed.
bool ShowQuestion(const char* text);
// The default answer: initially confirmed when the environment has
// TRV2_DIALOG_ANSWER=yes, else declined.
void Dialog_SetDefaultAnswer(bool confirm);
