// The POSIX calls of posix_compat.h that need the system's own.
#include <windows.h>
#include <io.h>

int CompatTruncate(int fd, long long size) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    LARGE_INTEGER end;
    end.QuadPart = size;
    if (h == INVALID_HANDLE_VALUE || !SetFilePointerEx(h, end, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) return -1;
    return 0;
}
