// The dialog built-ins of the interaction family: modal messages, questions and
// text entry, the error built-in, file choice, the asynchronous dialogs that
// answer through Async event 63, and the older splash and message-styling rows.
#pragma once

#include <cstdint>

struct HTTP_REQ_CONTEXT;

// Registers the whole interaction family in its order: the dialog rows, then
// the keyboard, mouse and joystick rows of the input side.
void RegisterInteractionFunctions();

// The start-up step of the error form: from here on run-time errors are shown
// through the dialog host (a system message box with a display, else the
// error console and the scripted answer).
void ErrorForm_Create();

// Asynchronous dialog kinds.
enum class AsyncDialogKind : int32_t { InputQuery = 0, Question = 1, Message = 2, Login = 3 };

// Opens an asynchronous dialog (queued behind the open ones) and answers its
// request id. Texts may be null.
int32_t AsyncDialog_Create(AsyncDialogKind kind, const char* caption, const char* prompt, const char* defaultText);
// Completes the pending dialog request `id` with status and answer text;
// nothing happens for an id no longer pending.
void AsyncDialog_Complete(int32_t id, int32_t status, const char* text);
// Completes a login request: text is the name, "#" and the password.
void AsyncDialog_CompleteLogin(int32_t id, int32_t nameLength, const char* text);
// Outstanding dialog requests (tests).
int32_t AsyncDialog_QueueLength();
// Drops every queued dialog (end of a pass; tests). The records stay on the
// request list, which frees them.
void AsyncDialog_ForgetQueue();
