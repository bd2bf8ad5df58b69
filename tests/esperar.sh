# Sourced by the tests' shell scripts: esperar CONDITION waits up to 30 s for
# the shell condition given to hold, then fails through the script's own
# falla.
esperar() {
    for _ in $(seq 300); do
        eval "$1" && return 0
        sleep 0.1
    done
    falla "waited 30 s for: $1"
}
