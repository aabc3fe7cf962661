// Built into every executable of the sanitizer build (see the top-level CMakeLists.txt), so the
// setting holds however the program is started: by CTest, a script or by hand.
//
// The sanitizer runtime of GCC 12 (and of LLVM before 17) intercepts __tls_get_addr to learn where
// each thread's dynamic TLS blocks lie, and takes a block that starts 16 bytes into a page for one
// of an old glibc, whose header it then reads as the block's bounds. This glibc has no such header,
// so a block that malloc happens to place there hands the leak checker's stop-the-world tracer a
// nonsense range, and it dies scanning it at exit ("Tracer caught signal 11"). Mesa's driver,
// loaded with dlopen, keeps thread-local state that way; where its blocks land depends on the heap
// layout, which shifts with the number of cores (the software renderer starts a worker per core)
// and with the environment, so it looked like GL tests failing on small machines only.
//
// Without the interception nothing is lost to the leak checker: glibc allocates those blocks with
// malloc and lists them in each thread's vector, which the checker reaches from the thread's TLS.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
