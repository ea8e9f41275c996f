// A library with one small thread-local block. Loaded with dlopen, its block is
// reached through __tls_get_addr and allocated by the dynamic linker on the
// first access from each thread.
thread_local char dtlsBlock[24];

extern "C" __attribute__((visibility("default"))) void* DtlsBlockAddress() { return dtlsBlock; }
