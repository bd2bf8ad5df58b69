#!/usr/bin/env bash
# A hundred edge nodes against one broker: N ziral-escenario --mqtt runs of
# the plant (ten hours of the machine's time each, on the virtual clock, as
# fast as the broker takes it) publish at once to one mosquitto on a free
# loopback port, and one counting host (mqtt_contador) checks that no
# message is lost and no seq has a gap. Beside it, in the same run and
# alternated, the bare libmosquitto publisher (mqtt_desnudo) sends the same
# payloads for as many nodes. Prints each round and the medians.
#
#   bench/mqtt_carga.sh BUILD_DIR [NODES [ROUNDS]]
set -euo pipefail
build=${1:?usage: mqtt_carga.sh BUILD_DIR [NODES [ROUNDS]]}
nodos=${2:-100}
rondas=${3:-3}
escenario_bin=$build/src/ziral-escenario/ziral-escenario
contador=$build/bench/mqtt_contador
desnudo=$build/bench/mqtt_desnudo
dir=$(mktemp -d)
trap 'kill $broker 2>/dev/null || true; rm -rf "$dir"' EXIT

puerto=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
{
    echo "listener $puerto 127.0.0.1"
    echo "allow_anonymous true"
    echo "persistence false"
    echo "max_queued_messages 0"
    [ "$(id -u)" -eq 0 ] && echo "user root"
} > "$dir/mosquitto.conf"
ulimit -n 4096 2>/dev/null || true
mosquitto -c "$dir/mosquitto.conf" > "$dir/mosquitto.log" 2>&1 &
broker=$!
sleep 0.5

cat > "$dir/planta.esc" <<'ESC'
at 0 start
at 0.5 press paro
at 1 press marcha
end 36000
ESC

# One node's messages, recorded for the bare publisher.
"$contador" "$puerto" grabacion 1 --grabar "$dir/mensajes" n0 > "$dir/grabado" &
c=$!
sleep 0.3
"$escenario_bin" --plant --mqtt "127.0.0.1:$puerto" --mqtt-group grabacion --mqtt-node n0 --mqtt-spool "$dir/n0.spool" "$dir/planta.esc" > /dev/null
wait $c
echo "recorded: $(grep -v ready "$dir/grabado")"

ronda() {  # kind round
    local grupo="$1$2"
    "$contador" "$puerto" "$grupo" "$nodos" > "$dir/cuenta" &
    local c=$!
    sleep 0.3
    if [ "$1" = nodo ]; then
        local pids=()
        for i in $(seq 1 "$nodos"); do
            "$escenario_bin" --plant --mqtt "127.0.0.1:$puerto" --mqtt-group "$grupo" --mqtt-node "n$i" --mqtt-spool "$dir/$grupo-n$i.spool" \
                "$dir/planta.esc" > /dev/null &
            pids+=($!)
        done
        wait "${pids[@]}"
    else
        "$desnudo" "$puerto" "$grupo" "$nodos" "$dir/mensajes" > /dev/null
    fi
    wait $c || true
    echo "$1 round $2: $(grep -v ready "$dir/cuenta")"
}

for r in $(seq 1 "$rondas"); do
    ronda nodo "$r"
    ronda desnudo "$r"
done | tee "$dir/rondas"

for k in nodo desnudo; do
    grep "^$k " "$dir/rondas" | sed 's/.*msgs_per_s //' | sort -n | awk -v k=$k '{v[NR]=$1} END {print k, "median msgs/s:", v[int((NR+1)/2)]}'
done
