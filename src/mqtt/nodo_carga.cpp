/*
 * Finds the node's module on disk, loads it and builds the node through its C entry point. The
 * entry's address is kept in a function static, so once a load has worked later calls go straight
 * to building. A failed search leaves it null, and the next call looks again.
 */
#include "nodo_carga.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace {

// The folder of the running program itself, "" when /proc does not tell.
std::filesystem::path carpeta_del_programa()
{
    std::error_code e;
    const std::filesystem::path programa = std::filesystem::read_symlink("/proc/self/exe", e);
    return e ? std::filesystem::path() : programa.parent_path();
}

}  // namespace

std::unique_ptr<NodoMqtt> nodo_carga_crear(const NodoSparkplug::Ajustes& ajustes, const std::string& modulos,
                                           std::string& error)
{
    static NodoCargaFabrica fabrica = nullptr;
    if (!fabrica) {
        const std::filesystem::path aqui = carpeta_del_programa();
        if (aqui.empty()) {
            error = "cannot load the edge node: the program's own folder is unknown (/proc/self/exe)";
            return nullptr;
        }
        // lexically_normal folds the path as text: from /opt/z/bin, a modulos of ../lib gives
        // /opt/z/lib/ziral-mqtt.so.
        const std::filesystem::path sitios[] = {aqui / "ziral-mqtt.so",
                                                (aqui / modulos / "ziral-mqtt.so").lexically_normal()};
        std::string porque;
        // A file that is there but does not load, or has no entry, does not end the search. If
        // both places fail, the reason of the last one tried is reported; an absent file sets
        // none.
        for (const std::filesystem::path& sitio : sitios) {
            std::error_code e;
            if (!std::filesystem::exists(sitio, e))
                continue;
            // Never unloaded: the node's thread runs its code to the program's end.
            void* modulo = dlopen(sitio.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!modulo) {
                const char* d = dlerror();
                porque = d ? d : sitio.string() + " cannot be loaded";
                continue;
            }
            fabrica = reinterpret_cast<NodoCargaFabrica>(dlsym(modulo, "ziral_mqtt_nodo"));
            if (fabrica)
                break;
            porque = sitio.string() + " holds no edge node";
        }
        if (!fabrica) {
            error = "cannot load the edge node: " +
                    (porque.empty() ? "its module is not found (" + sitios[0].string() + ", " +
                                          sitios[1].string() + ")"
                                    : porque);
            return nullptr;
        }
    }
    return std::unique_ptr<NodoMqtt>(fabrica(ajustes));
}
