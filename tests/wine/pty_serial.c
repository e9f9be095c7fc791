// A pseudo-terminal as a working Wine COM port, for the Windows end-to-end run only:
// tests/wine/run-e2e loads this library with LD_PRELOAD into the Windows station's Wine
// process. Nothing else uses it, and the station itself is not changed for it.
//
// Wine 8.0 (Debian 12) opens a COM port linked to a pseudo-terminal, but the station never
// sees a byte. Qt's serial port waits for received data on an I/O completion port:
// WaitCommEvent(EV_RXCHAR) with an OVERLAPPED that has no event, on a handle bound to the
// port. Wine 8.0 runs such a wait synchronously (the caller blocks until an event) and never
// queues its completion to the port, so Qt never starts a read: WINEDEBUG=+comm,+file shows
// IOCTL_SERIAL_WAIT_ON_MASK and then no NtReadFile on the port's handle, ever. (On a
// pseudo-terminal the wait even ends at once without an event, as the device refuses the
// modem-line requests Wine's wait makes, "get_modem_status TIOCMGET err"; answering those
// alone lets Wine's wait see the data, but its completion still never reaches Qt.)
//
// So this library takes over five of Wine's system calls in ntdll.so's table:
// NtSetInformationFile and NtClose (a pseudo-terminal handle bound to a completion port, and
// its end), NtDeviceIoControlFile (the wait mask; an EV_RXCHAR wait without event on such a
// handle is kept here and answered "pending"), NtRemoveIoCompletion (whoever waits on that
// completion port looks every 2 ms whether bytes arrived, and then the wait completes through
// the port with EV_RXCHAR, as on Windows) and NtCancelIoFile (cancelling ends the wait).
// Every other call goes to Wine unchanged. If Wine's table is not as expected, nothing is
// taken over and one line on standard error says so.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

// The device side of a Unix 98 pseudo-terminal (/dev/pts/N): majors 136 to 143.
static int IsPseudoTerminal(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 &&
         major(st.st_rdev) <= 143;
}

// ---- Event waits completed through a completion port.

// Wine's system calls use the Windows calling convention.
#define WINAPI __attribute__((ms_abi))
typedef int32_t NTSTATUS;
typedef void* HANDLE;
typedef struct {
  union {
    NTSTATUS Status;
    void* Pointer;
  };
  uintptr_t Information;
} IO_STATUS_BLOCK;

typedef NTSTATUS(WINAPI* DeviceIoControlFileFn)(HANDLE, HANDLE, void*, void*, IO_STATUS_BLOCK*,
                                                uint32_t, void*, uint32_t, void*, uint32_t);
typedef NTSTATUS(WINAPI* SetInformationFileFn)(HANDLE, IO_STATUS_BLOCK*, void*, uint32_t, int);
typedef NTSTATUS(WINAPI* RemoveIoCompletionFn)(HANDLE, uintptr_t*, uintptr_t*, IO_STATUS_BLOCK*,
                                               int64_t*);
typedef NTSTATUS(WINAPI* SetIoCompletionFn)(HANDLE, uintptr_t, uintptr_t, NTSTATUS, size_t);
typedef NTSTATUS(WINAPI* CancelIoFileFn)(HANDLE, IO_STATUS_BLOCK*);
typedef NTSTATUS(WINAPI* CloseFn)(HANDLE);
typedef NTSTATUS(WINAPI* HandleToFdFn)(HANDLE, unsigned int, int*, unsigned int*);

enum {
  kStatusSuccess = 0,
  kStatusTimeout = 0x102,
  kStatusPending = 0x103,
  kStatusCancelled = (int32_t)0xC0000120,
  kIoctlSetWaitMask = 0x1b0044,
  kIoctlWaitOnMask = 0x1b0048,
  kFileCompletionInformation = 30,
  kEvRxChar = 0x0001,
  kFileReadData = 0x0001,
};

static DeviceIoControlFileFn g_device_io_control;
static SetInformationFileFn g_set_information;
static RemoveIoCompletionFn g_remove_completion;
static SetIoCompletionFn g_set_completion;
static CancelIoFileFn g_cancel_io;
static CloseFn g_close;
static HandleToFdFn g_handle_to_fd;

// A pseudo-terminal handle bound to a completion port, and its event wait if one is pending.
typedef struct {
  HANDLE handle;
  HANDLE port;
  uintptr_t key;
  uint32_t mask;
  int fd;               // our own descriptor of the device while a wait is pending, else -1
  uintptr_t value;      // the wait's completion value (its OVERLAPPED)
  IO_STATUS_BLOCK* io;  // the wait's status block
  uint32_t* events;     // where the wait's events go
} Binding;

enum { kMaxBindings = 16 };
static Binding g_bindings[kMaxBindings];
static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
// A packet that only wakes a thread waiting on the port; never handed to the program.
static const uintptr_t kWakeKey = (uintptr_t)&g_bindings;

// The binding of `handle` (with NULL: a free one), or NULL.
static Binding* FindBinding(HANDLE handle) {
  for (int i = 0; i < kMaxBindings; ++i)
    if (g_bindings[i].handle == handle) return &g_bindings[i];
  return NULL;
}

static Binding* BindingOf(HANDLE handle) {
  return handle != NULL ? FindBinding(handle) : NULL;
}

// Completes the pending wait of `b` with `status` and `events` through its port.
static void CompleteWait(Binding* b, NTSTATUS status, uint32_t events) {
  *b->events = events;
  b->io->Information = sizeof(uint32_t);
  b->io->Status = status;
  g_set_completion(b->port, b->key, b->value, status, sizeof(uint32_t));
  close(b->fd);
  b->fd = -1;
}

// Completes every pending wait on `port` whose device has bytes to read; returns how many
// waits stay pending on it.
static int CompleteReadyWaits(HANDLE port) {
  int pending = 0;
  pthread_mutex_lock(&g_lock);
  for (int i = 0; i < kMaxBindings; ++i) {
    Binding* b = &g_bindings[i];
    if (b->handle == NULL || b->port != port || b->fd < 0) continue;
    int queued = 0;
    if (ioctl(b->fd, FIONREAD, &queued) == 0 && queued > 0) {
      CompleteWait(b, kStatusSuccess, kEvRxChar);
    } else {
      ++pending;
    }
  }
  pthread_mutex_unlock(&g_lock);
  return pending;
}

static NTSTATUS WINAPI SetInformationFile(HANDLE handle, IO_STATUS_BLOCK* io, void* info,
                                          uint32_t length, int klass) {
  const NTSTATUS status = g_set_information(handle, io, info, length, klass);
  if (status != kStatusSuccess || klass != kFileCompletionInformation) return status;
  const struct {
    HANDLE port;
    uintptr_t key;
  }* completion = info;
  int fd = -1;
  if (g_handle_to_fd(handle, kFileReadData, &fd, NULL) != kStatusSuccess) return status;
  const int pty = IsPseudoTerminal(fd);
  close(fd);
  if (!pty) return status;
  pthread_mutex_lock(&g_lock);
  Binding* b = FindBinding(handle);
  if (b == NULL) b = FindBinding(NULL);
  if (b == NULL) {
    fprintf(stderr, "pty_serial: more than %d pseudo-terminal ports at once\n", kMaxBindings);
  } else {
    *b = (Binding){handle, completion->port, completion->key, kEvRxChar, -1, 0, NULL, NULL};
  }
  pthread_mutex_unlock(&g_lock);
  return status;
}

static NTSTATUS WINAPI DeviceIoControlFile(HANDLE handle, HANDLE event, void* apc,
                                           void* apc_context, IO_STATUS_BLOCK* io, uint32_t code,
                                           void* in, uint32_t in_size, void* out,
                                           uint32_t out_size) {
  if (code == kIoctlSetWaitMask || code == kIoctlWaitOnMask) {
    pthread_mutex_lock(&g_lock);
    Binding* b = BindingOf(handle);
    // A new mask ends a pending wait with no event, as on Windows.
    if (b != NULL && code == kIoctlSetWaitMask && in_size >= sizeof(uint32_t)) {
      if (b->fd >= 0) CompleteWait(b, kStatusSuccess, 0);
      b->mask = *(const uint32_t*)in;
    }
    const int ours = b != NULL && code == kIoctlWaitOnMask && event == NULL && apc == NULL &&
                     apc_context != NULL && out_size >= sizeof(uint32_t) && b->mask == kEvRxChar &&
                     b->fd < 0;
    int fd = -1;
    if (ours && g_handle_to_fd(handle, kFileReadData, &fd, NULL) == kStatusSuccess) {
      b->fd = fd;
      b->value = (uintptr_t)apc_context;
      b->io = io;
      b->events = out;
      io->Status = kStatusPending;
      pthread_mutex_unlock(&g_lock);
      // The port's waiter may be asleep without a time limit: wake it to look at the device.
      g_set_completion(b->port, kWakeKey, 0, kStatusSuccess, 0);
      return kStatusPending;
    }
    pthread_mutex_unlock(&g_lock);
  }
  return g_device_io_control(handle, event, apc, apc_context, io, code, in, in_size, out, out_size);
}

static int64_t NowIn100ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 10000000 + t.tv_nsec / 100;
}

static NTSTATUS WINAPI RemoveIoCompletion(HANDLE port, uintptr_t* key, uintptr_t* value,
                                          IO_STATUS_BLOCK* io, int64_t* timeout) {
  // Relative timeouts are negative (100 ns units); no timeout waits for ever. An absolute
  // time, or one too long to add to the clock, is left to Wine alone.
  if (timeout != NULL && (*timeout > 0 || *timeout < -INT64_MAX / 2))
    return g_remove_completion(port, key, value, io, timeout);
  const int64_t deadline = timeout == NULL ? INT64_MAX : NowIn100ns() - *timeout;
  for (;;) {
    const int pending = CompleteReadyWaits(port);
    const int64_t left = deadline == INT64_MAX ? INT64_MAX : deadline - NowIn100ns();
    int64_t slice = left < 0 ? 0 : left;
    if (pending > 0 && slice > 20000) slice = 20000;  // 2 ms between looks at the devices
    int64_t relative = -slice;
    const NTSTATUS status = g_remove_completion(
        port, key, value, io, slice == INT64_MAX && pending == 0 ? NULL : &relative);
    if (status == kStatusSuccess && *key == kWakeKey) continue;
    if (status != kStatusTimeout || left <= slice) return status;
  }
}

static NTSTATUS WINAPI CancelIoFile(HANDLE handle, IO_STATUS_BLOCK* io) {
  pthread_mutex_lock(&g_lock);
  Binding* b = BindingOf(handle);
  if (b != NULL && b->fd >= 0) CompleteWait(b, kStatusCancelled, 0);
  pthread_mutex_unlock(&g_lock);
  return g_cancel_io(handle, io);
}

static NTSTATUS WINAPI Close(HANDLE handle) {
  pthread_mutex_lock(&g_lock);
  Binding* b = BindingOf(handle);
  if (b != NULL) {
    if (b->fd >= 0) close(b->fd);
    memset(b, 0, sizeof *b);
  }
  pthread_mutex_unlock(&g_lock);
  return g_close(handle);
}

// ---- Taking over the system calls once Wine has loaded ntdll.so.

typedef void (*AnyFunction)(void);
typedef struct {
  const char* name;
  AnyFunction replacement;
  void* original;  // the variable that keeps Wine's function
} SystemCall;

typedef struct {
  uintptr_t start, end;              // the writable (relocated) part of ntdll.so
  uintptr_t relro_start, relro_end;  // the part of it made read-only after relocation
} DataRange;

static int FindNtdllData(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  const char* slash = strrchr(info->dlpi_name, '/');
  if (slash == NULL || strcmp(slash, "/ntdll.so") != 0) return 0;
  DataRange* range = data;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)* p = &info->dlpi_phdr[i];
    const uintptr_t start = info->dlpi_addr + p->p_vaddr, end = start + p->p_memsz;
    if (p->p_type == PT_LOAD && (p->p_flags & PF_W)) range->start = start, range->end = end;
    if (p->p_type == PT_GNU_RELRO) range->relro_start = start, range->relro_end = end;
  }
  return range->end != 0;
}

// The one slot of ntdll.so's data that holds `function`, or NULL.
static void** FindSlot(const DataRange* range, void* function) {
  void** found = NULL;
  for (uintptr_t a = (range->start + 7) & ~(uintptr_t)7; a + sizeof(void*) <= range->end;
       a += sizeof(void*)) {
    if (*(void**)a != function) continue;
    if (found != NULL) return NULL;  // more than one: not the table we know
    found = (void**)a;
  }
  return found;
}

static void TakeOverSystemCalls(void* ntdll) {
  SystemCall calls[] = {
      {"NtDeviceIoControlFile", (AnyFunction)DeviceIoControlFile, &g_device_io_control},
      {"NtSetInformationFile", (AnyFunction)SetInformationFile, &g_set_information},
      {"NtRemoveIoCompletion", (AnyFunction)RemoveIoCompletion, &g_remove_completion},
      {"NtCancelIoFile", (AnyFunction)CancelIoFile, &g_cancel_io},
      {"NtClose", (AnyFunction)Close, &g_close},
  };
  enum { kCalls = sizeof calls / sizeof calls[0] };
  DataRange range = {0, 0, 0, 0};
  void** slots[kCalls];
  *(void**)&g_set_completion = dlsym(ntdll, "NtSetIoCompletion");
  *(void**)&g_handle_to_fd = dlsym(ntdll, "wine_server_handle_to_fd");
  int ok = g_set_completion != NULL && g_handle_to_fd != NULL &&
           dl_iterate_phdr(FindNtdllData, &range) == 1;
  for (int i = 0; ok && i < kCalls; ++i) {
    void* address = dlsym(ntdll, calls[i].name);
    memcpy(calls[i].original, &address, sizeof address);
    slots[i] = address ? FindSlot(&range, address) : NULL;
    ok = slots[i] != NULL;
  }
  if (!ok) {
    fprintf(stderr,
            "pty_serial: ntdll.so's system call table is not as expected; "
            "COM ports on pseudo-terminals stay as Wine makes them\n");
    return;
  }
  const long page = sysconf(_SC_PAGESIZE);
  for (int i = 0; i < kCalls; ++i) {
    void* first = (void*)((uintptr_t)slots[i] & ~(uintptr_t)(page - 1));
    // The C library makes only the whole pages of the relocated part read-only.
    const uintptr_t relro_end = range.relro_end & ~(uintptr_t)(page - 1);
    const int relro = (uintptr_t)slots[i] >= range.relro_start && (uintptr_t)slots[i] < relro_end;
    if (relro && mprotect(first, (size_t)page, PROT_READ | PROT_WRITE) != 0) {
      fprintf(stderr, "pty_serial: cannot write ntdll.so's system call table\n");
      return;
    }
    memcpy(slots[i], &calls[i].replacement, sizeof(void*));
    if (relro) mprotect(first, (size_t)page, PROT_READ);
  }
}

void* dlopen(const char* file, int flags) {
  static void* (*real)(const char*, int);
  if (real == NULL) *(void**)&real = dlsym(RTLD_NEXT, "dlopen");
  void* handle = real(file, flags);
  static int done;
  const char* slash = file ? strrchr(file, '/') : NULL;
  if (handle != NULL && !done && slash != NULL && strcmp(slash, "/ntdll.so") == 0) {
    done = 1;
    TakeOverSystemCalls(handle);
  }
  return handle;
}
