#ifndef BENCH_TURNO_H
#define BENCH_TURNO_H

// An eight-hour shift (or any length) of the plant written as a scenario,
// for the benchmarks that run one: a tile every 2 s (its grade, the
// inspection sensor, the sensor of the stacker it is meant for), every
// stacker unloaded once a minute (its limit switches and the end of the
// outfeed) and an expectation every 10 s, about 10,000 statements an hour.

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "escenario.h"
#include "traza.h"

inline std::string tiempo(long long scan) { return traza_texto_tiempo(scan); }

inline std::string turno(long long scans)
{
    static const char* const kGrados[4] = {"PRIMERA", "SEGUNDA", "TERCERA", "DESCARTE"};
    // The sensor in front of the stacker (or the discard pusher) a grade goes to.
    static const char* const kSensores[4][2] = {{"fc1", "fc2"}, {"fc3", "fc4"}, {"fc5", "fc6"}, {"fc7", "fc7"}};
    std::string s = "at 0 start\nat 0.5 press paro\nat 1 press marcha\n";
    const auto linea = [&s](long long k, const std::string& resto) { s += "at " + tiempo(k) + " " + resto + "\n"; };
    int pieza = 0;
    for (long long t = 20; t + 10 < scans; t += 20, ++pieza) {
        const int g = (pieza * 7 + pieza / 3) % 4;
        const char* sensor = kSensores[g][pieza / 4 % 2];
        linea(t, std::string("grade ") + kGrados[g]);
        linea(t, "set sensor_calidad ON");
        linea(t + 3, "set sensor_calidad OFF");
        linea(t + 6, std::string("set ") + sensor + " ON");
        linea(t + 9, std::string("set ") + sensor + " OFF");
    }
    for (long long t = 600; t + 50 < scans; t += 600) {
        for (int n = 1; n <= 6; ++n)
            linea(t + 1, "set fc2" + std::to_string(n) + " OFF");
        for (int n = 1; n <= 6; ++n)
            linea(t + 11, "set fc1" + std::to_string(n) + " ON");
        for (int n = 1; n <= 6; ++n)
            linea(t + 21, "set fc1" + std::to_string(n) + " OFF");
        for (int n = 1; n <= 6; ++n)
            linea(t + 31, "set fc2" + std::to_string(n) + " ON");
        linea(t + 41, "set fc17 ON");
        linea(t + 45, "set fc17 OFF");
    }
    for (long long t = 100; t < scans; t += 100)
        linea(t, "expect etapa_M1 >= 0");
    s += "end " + tiempo(scans - 1) + "\n";
    return s;
}

// The shift parsed; a text that does not parse ends the benchmark.
inline escenario_programa analizar_turno(const std::string& texto)
{
    std::istringstream entrada(texto);
    escenario_programa p;
    std::vector<std::string> errores;
    if (!escenario_analizar("turno.esc", entrada, p, errores)) {
        std::fprintf(stderr, "%s\n", errores.front().c_str());
        std::abort();
    }
    return p;
}

#endif
