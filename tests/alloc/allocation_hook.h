// The heap's allocating calls of a test program, C and C++, each reported
// to OnAllocation() before it allocates. Included by exactly one source of
// the program, which defines OnAllocation (called on every thread, also
// while the C library itself allocates, so it must not allocate).
#pragma once
#include <cstdlib>
#include <new>

void OnAllocation();

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

extern "C" void* malloc(size_t n) {
  OnAllocation();
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t a, size_t b) {
  OnAllocation();
  return __libc_calloc(a, b);
}
extern "C" void* realloc(void* p, size_t n) {
  OnAllocation();
  return __libc_realloc(p, n);
}

void* operator new(size_t n) {
  OnAllocation();
  if (void* p = __libc_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
