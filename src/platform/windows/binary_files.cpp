// Every file a Windows build opens, and its standard streams, carry their
// bytes as they are, as on every other system: the data files keep the CR LF
// the game writes, a recording its LF, --verify prints what it prints
// elsewhere. (MinGW's binmode.o means the same, but its startup no longer
// reads it.) Set before main, before any file is opened.
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include <cstdio>
#include <initializer_list>

namespace {

struct BinaryFiles {
  BinaryFiles() {
    *__p__fmode() = _O_BINARY;
    for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  }
};

const BinaryFiles binaryFiles;

}  // namespace
