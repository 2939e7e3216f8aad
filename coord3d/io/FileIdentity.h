// Which file a path names, whatever the name: the checks that keep a run
// from writing into a file it reads, and from reading a folder as a file.
#pragma once

namespace tavrel {

// Whether two paths name one existing file, under any name (another
// relative path, a symbolic or a hard link). A path that names no file is
// no file of the run.
bool SameFile(const char *a, const char *b);

// Whether the path names a folder (through links too).
bool IsFolder(const char *path);

}  // namespace tavrel
