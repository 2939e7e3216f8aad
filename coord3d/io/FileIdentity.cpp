// Which file a path names (see FileIdentity.h): device and inode, never the
// name, since a file has many names.
#include "FileIdentity.h"

#include <sys/stat.h>

namespace tavrel {

bool SameFile(const char *a, const char *b)
{
  struct stat first, second;
  return a != nullptr && b != nullptr && a[0] != '\0' && b[0] != '\0' && stat(a, &first) == 0 &&
         stat(b, &second) == 0 && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsFolder(const char *path)
{
  struct stat s;
  return path != nullptr && path[0] != '\0' && stat(path, &s) == 0 && S_ISDIR(s.st_mode);
}

}  // namespace tavrel
