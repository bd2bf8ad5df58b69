#ifndef MAPA_IO_H
#define MAPA_IO_H

// The remote I/O's map: where on a Modbus TCP server each of the charts'
// signals lives. A plain text file, one signal a line:
//
//   # comment; blank lines are skipped
//   SIGNAL  TABLE  ADDRESS  [inverted]
//
// SIGNAL is a store cell: an input line (sensor_calidad, fc1 ... fc7, fc11
// ... fc17, fc21 ... fc26) or calidad, read from the server; or an actuator
// (motor1, motor2, motor11 ... motor16, ext1 ... ext7), written to it.
// TABLE is one of
//   coil      read with function 1, written with function 15
//   discrete  discrete inputs, read with function 2 (inputs only)
//   input     input registers, read with function 4 (inputs only)
//   holding   holding registers: read and written together with function 23
//             (3 or 16 when the map puts only inputs or only outputs there)
// ADDRESS is 0 ... 65535, as the protocol counts (not the 1-based 10001 /
// 40001 numbers of some manuals). A register holds a line as 0 (OFF) or any
// other value (ON), and calidad as its number (0 CALIDAD_1 ... 3 DESCARTE).
// `inverted` marks a line wired active-low: 1 on the wire is OFF in the
// store, both ways. A signal the map leaves out stays where the scan leaves
// it (an input keeps its value, an output is not sent).

#include <istream>
#include <string>
#include <vector>

enum mapa_io_tabla { IO_BOBINA, IO_DISCRETA, IO_ENTRADA, IO_RETENCION, IO_NUM_TABLAS };

struct mapa_io_senal {
    int celda;            // store cell
    mapa_io_tabla tabla;
    int direccion;
    bool invertida = false;
    bool salida = false;  // an actuator, written to the server
    int linea = 0;        // in the file, 0 for the default map
};

struct mapa_io {
    std::vector<mapa_io_senal> senales;  // in the file's order
};

// The table's word in the file ("coil", ...).
const char* mapa_io_nombre_tabla(mapa_io_tabla tabla);

// ziral's own external controller block: sensors at discrete inputs 100-120,
// calidad at input register 0, actuators at coils 100-114.
mapa_io mapa_io_por_omision();

// Reads a map. False, with one message per bad line in `errores` ("FILE:LINE:
// what"), and `mapa` untouched, when any line is wrong or no signal is given.
bool mapa_io_leer(const std::string& fichero, std::istream& entrada, mapa_io& mapa,
                  std::vector<std::string>& errores);
// The same from a file on disk; a file that cannot be opened is one error.
bool mapa_io_cargar(const std::string& fichero, mapa_io& mapa, std::vector<std::string>& errores);

// One Modbus transaction of an exchange: a run of contiguous addresses of
// one table, read or written, or for function 23 a write run and a read run
// of holding registers.
struct mapa_io_transaccion {
    int funcion;                   // 1, 2, 4, 15, 3, 16, 23
    int direccion = 0, cantidad = 0;              // read (or write, for 15 and 16)
    int direccion_escritura = 0, cantidad_escritura = 0;  // function 23's write
    std::vector<int> senales;        // indexes into mapa.senales, read ones (or written)
    std::vector<int> senales_escritura;  // function 23's written ones
};

// The fewest transactions that read every input and write every output of
// the map: writes first (so that what is read follows them), then reads.
std::vector<mapa_io_transaccion> mapa_io_planificar(const mapa_io& mapa);

#endif
