/* Linked into the Linux binaries users copy (see PortableLinux.cmake), so
 * they load on glibc 2.17. The statically linked C++ runtime and unwinder
 * reference a few libc symbols that only newer glibc versions define; the
 * definitions here, local to the binary, stand in for them.
 */
#define _GNU_SOURCE
#include <link.h>
#include <stddef.h>
#include <stdint.h>

/* libstdc++ skips atomic reference counting when this says the process is
 * single-threaded (glibc 2.32). Never claiming so is always safe. */
char __libc_single_threaded = 0;

/* The pthread functions moved into libc with new versions in glibc 2.34;
 * bind to the versions libpthread.so.0 has always had. */
#define VELBRIN_OLD_VERSION(name, old) __asm__(".symver " #old ", " #name "@GLIBC_2.2.5")

typedef void* (*StartRoutine)(void*);
int velbrin_old_pthread_create(void* thread, const void* attributes, StartRoutine start, void* argument);
int velbrin_old_pthread_join(unsigned long thread, void** result);
int velbrin_old_pthread_once(int* control, void (*routine)(void));
int velbrin_old_pthread_key_create(unsigned* key, void (*destructor)(void*));
VELBRIN_OLD_VERSION(pthread_create, velbrin_old_pthread_create);
VELBRIN_OLD_VERSION(pthread_join, velbrin_old_pthread_join);
VELBRIN_OLD_VERSION(pthread_once, velbrin_old_pthread_once);
VELBRIN_OLD_VERSION(__pthread_key_create, velbrin_old_pthread_key_create);

int pthread_create(void* thread, const void* attributes, StartRoutine start, void* argument) {
    return velbrin_old_pthread_create(thread, attributes, start, argument);
}
int pthread_join(unsigned long thread, void** result) { return velbrin_old_pthread_join(thread, result); }
int pthread_once(int* control, void (*routine)(void)) { return velbrin_old_pthread_once(control, routine); }
int __pthread_key_create(unsigned* key, void (*destructor)(void*)) {
    return velbrin_old_pthread_key_create(key, destructor);
}

/* libgcc's unwinder (GCC 12) asks _dl_find_object (glibc 2.35) for the
 * exception tables of the object holding a return address, and has no
 * other way when it fails: answer from dl_iterate_phdr, as older
 * unwinders did. */
struct Search {
    uintptr_t address;
    struct dl_find_object* result;
};

static int VisitObject(struct dl_phdr_info* info, size_t size, void* data) {
    (void)size;
    struct Search* search = data;
    uintptr_t start = UINTPTR_MAX, end = 0;
    void* ehFrame = NULL;
    int holdsAddress = 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)* segment = &info->dlpi_phdr[i];
        const uintptr_t low = info->dlpi_addr + segment->p_vaddr;
        if (segment->p_type == PT_LOAD) {
            const uintptr_t high = low + segment->p_memsz;
            if (search->address >= low && search->address < high) holdsAddress = 1;
            if (low < start) start = low;
            if (high > end) end = high;
        } else if (segment->p_type == PT_GNU_EH_FRAME) {
            ehFrame = (void*)low;
        }
    }
    if (!holdsAddress) return 0;
    search->result->dlfo_flags = 0;
    search->result->dlfo_map_start = (void*)start;
    search->result->dlfo_map_end = (void*)end;
    search->result->dlfo_link_map = NULL;
    search->result->dlfo_eh_frame = ehFrame;
    return 1;
}

int _dl_find_object(void* address, struct dl_find_object* result) {
    struct Search search = {(uintptr_t)address, result};
    if (!dl_iterate_phdr(VisitObject, &search)) return -1;
    return result->dlfo_eh_frame != NULL ? 0 : -1;
}
