// The system's OpenGL and OpenAL drivers keep blocks past their unloading,
// which the leak checker cannot attribute (the runner's own blocks are counted
// by its memory manager). The discovered tests of this area take only the first
// of its environment variables, so the sanitizer build turns the leak check off
// here, in the program itself.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif
