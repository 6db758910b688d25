// The one dispatcher through which every code unit runs, and the two entries
// that callers use: one that reports a failure as a non-fatal error, and one
// that leaves the string "ERROR" as the result.
#pragma once

class CCode;
struct CLiveInstance;
struct CTaggedValue;

// Runs the unit for self and other. False when the run failed; the error text is
// then in Code_ErrorText.
bool Code_Run(CLiveInstance* self, CLiveInstance* other, CCode* code, CTaggedValue* result);
// As Code_Run; a failure is reported as a non-fatal error and the error flag cleared.
bool Code_RunReportingErrors(CLiveInstance* self, CLiveInstance* other, CCode* code, CTaggedValue* result);
// As Code_Run; on failure the result becomes the string "ERROR".
bool Code_RunWithErrorText(CLiveInstance* self, CLiveInstance* other, CCode* code, CTaggedValue* result);

// Records the error of a failed run: sets Code_ErrorFlag and replaces
// Code_ErrorText with a copy of `text`.
void Code_RecordRunError(const char* text);
