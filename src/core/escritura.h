#ifndef ESCRITURA_H
#define ESCRITURA_H

// Files written in one piece, the way careful tools write them: the contents
// go to a temporary file beside the target, are flushed to the disk, and the
// temporary file is renamed over the target. On any failure the target is as
// it was and nothing is left beside it. A symbolic link is followed (the file
// it names is replaced, the link stays); a special file such as /dev/null or a
// terminal is written in place; a file the user may not write is refused; a
// file replaced keeps its permissions, a new one gets 0666 less the umask.
//
// On failure, error (when given) gets one sentence naming the file and the
// reason: "cannot write out/run.vcd: No such file or directory."

#include <functional>
#include <iosfwd>
#include <string>

// The contents, written by the caller into the stream given. The stream
// writes through to the temporary file in large pieces, so contents of any
// size need no copy in memory; a failed write is found and reported by the
// writer, whatever the caller does with the stream's state.
typedef std::function<void(std::ostream&)> escritura_contenido;

bool escritura_fichero(const std::string& ruta, const escritura_contenido& contenido,
                       std::string* error);
bool escritura_fichero(const std::string& ruta, const std::string& contenido, std::string* error);

#endif
