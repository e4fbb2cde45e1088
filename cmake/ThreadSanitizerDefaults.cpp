// Linked into every test executable of the ThreadSanitizer build.
//
// The thread_local variables of a module loaded at run time (the plug-in module, in the tests that
// load it) live in a block the dynamic loader allocates per thread. glibc keeps the stacks of finished
// threads in a cache and, when it trims the cache, the loader frees those blocks from whichever thread
// is being started. glibc orders that after the finished thread's exit with a lock of its own that the
// sanitizer does not see, so the free is reported as racing with the finished thread's last use of its
// thread_local variables. Only reports with the loader's free of such a block in a stack are left out.
extern "C" const char* __tsan_default_suppressions() { return "race:_dl_deallocate_tls\n"; }
