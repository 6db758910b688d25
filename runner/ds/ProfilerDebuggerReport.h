// The profiler's binary report for the remote debugger, written through a
// buffer's typed writes; writing it resets the profile.
#pragma once

class IBuffer;
class Profiler;

void Profiler_WriteDebuggerReport(Profiler& profiler, IBuffer& buffer);
