/* What cairo's configure would find for x86_64-w64-mingw32 (Debian's MinGW-w64), as far as the
   image backend uses it. Locks are Windows critical sections (cairo picks them on _WIN32). */
#define HAVE_CXX11_ATOMIC_PRIMITIVES 1
#define HAVE_FCNTL_H 1
#define HAVE_FENV_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_IO_H 1
#define HAVE_SETJMP_H 1
#define HAVE_SIGNAL_H 1
#define HAVE_STDINT_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_SYS_STAT_H 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_TIME_H 1
#define HAVE_UINT64_T 1
#define HAVE_UNISTD_H 1
#define HAVE___UINT128_T 1
#define SIZEOF_INT 4
#define SIZEOF_LONG 4
#define SIZEOF_LONG_LONG 8
#define SIZEOF_SIZE_T 8
#define SIZEOF_VOID_P 8
#define STDC_HEADERS 1
#define WARN_UNUSED_RESULT __attribute__((__warn_unused_result__))
