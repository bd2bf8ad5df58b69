#!/usr/bin/env bash
# Installs the Debian packages that building and testing ziral needs, when
# they are missing. Uses sudo when not run as root.
set -euo pipefail

# fonts-crosextra-carlito: metric twin of Calibri, the forms' font, so captions fit.
# gtkwave: its vcd2fst and fst2vcd read back the traces in the tests.
# libxml2-utils: xmllint, which checks the PLCopen export is well-formed.
# libmodbus-dev: the Modbus TCP server; mbpoll and python3-pymodbus (with
# python3-serial-asyncio, which its client module imports): the clients its
# tests speak to it with.
# libsqlite3-dev: the journal's database.
# xvfb, xdotool: an X display and the operator's keys for the tests that
# drive the program itself (tests/modbus_programa.sh); openbox and
# imagemagick: a window manager's frames and the screenshots of the windows
# taken under Xvfb (import -window root).
# qt6-charts-dev: the production window's chart; libqt6opengl6-dev: the OpenGL
# module's CMake files, which Qt Charts' need and Debian's package does not bring.
# qt6-tools-dev, qt6-l10n-tools: Qt Linguist's CMake support, lupdate and lrelease.
# qt6-translations-l10n: Qt's own texts (dialog buttons) in the program's languages.
# tzdata: the time zones the shifts are tested in, every one of them.
# libmosquitto-dev, libprotobuf-dev, protobuf-compiler: the Sparkplug B edge
# node (MQTT, and its payload's code made from src/mqtt/sparkplug_b.proto);
# mosquitto, mosquitto-clients (mosquitto_passwd), python3-paho-mqtt,
# python3-protobuf, openssl: the broker its tests start, the host that
# checks it, and their TLS certificates.
# poppler-utils (pdftotext, pdftoppm): the report's PDF read back as text by its tests.
paquetes=(cmake make g++ qt6-base-dev libgl-dev libbenchmark-dev fonts-crosextra-carlito
          gtkwave libxml2-utils libmodbus-dev mbpoll python3-pymodbus python3-serial-asyncio
          qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libsqlite3-dev qt6-charts-dev
          libqt6opengl6-dev tzdata xvfb xdotool openbox imagemagick libmosquitto-dev
          libprotobuf-dev protobuf-compiler mosquitto mosquitto-clients python3-paho-mqtt
          python3-protobuf openssl poppler-utils)
faltan=()
for p in "${paquetes[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltan+=("$p")
done
[ ${#faltan[@]} -eq 0 ] && exit 0

echo "Installing: ${faltan[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${faltan[@]}"
