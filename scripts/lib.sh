# Shared by the scripts: package installation and the private PostgreSQL server.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PGBIN=/usr/lib/postgresql/15/bin
PACKAGES=(cmake g++ ninja-build pkg-config qt6-base-dev libqt6sql6-psql libgl1-mesa-dev libpq-dev
          postgresql-15 postgresql-client-15 fonts-liberation poppler-utils libxlsxwriter-dev zlib1g-dev
          python3-openpyxl locales
          libgtest-dev xvfb xauth clang-format
          dpkg-dev lintian man-db time git debootstrap)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

ensure_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

build() { # build DIR [cmake args...]
    local dir="$1"; shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}

# Runs a command as the postgres system user when we are root (initdb refuses root), from /:
# the caller's folder may be one that user cannot enter (paths given are absolute).
as_pg() { if [ "$(id -u)" = 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi; }

# runtime_dir DIR: Qt wants a private runtime folder and a fresh machine (or CI, su, cron) may
# have none: one inside DIR, which goes with it, when XDG_RUNTIME_DIR is not set.
runtime_dir() {
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        mkdir -p -m 700 "$1/xdg"
        export XDG_RUNTIME_DIR="$1/xdg"
    fi
}

# pg_start DIR: a private server in DIR on a Unix socket; exports PGHOST, PGPORT, PGUSER, and
# XDG_RUNTIME_DIR when unset (in DIR, so the caller's removal of DIR takes it too).
pg_start() {
    local dir="$1"
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    if [ "$(id -u)" = 0 ]; then chown postgres: "$dir"; fi
    chmod 755 "$dir"
    if [ ! -f "$dir/data/PG_VERSION" ]; then
        as_pg "$PGBIN/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
    fi
    as_pg mkdir -p "$dir/sock"
    export PGPORT="${PGPORT:-54329}"
    as_pg "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -s \
        -o "-k $dir/sock -c listen_addresses='' -p $PGPORT -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 -c shared_buffers=512MB -c work_mem=64MB" start
    export PGHOST="$dir/sock" PGUSER=postgres
    runtime_dir "$dir"
}

pg_stop() { # pg_stop DIR
    local dir
    dir="$(cd "$1" 2>/dev/null && pwd)" || return 0
    [ -f "$dir/data/postmaster.pid" ] && as_pg "$PGBIN/pg_ctl" -D "$dir/data" -m fast -w -s stop || true
}

# load_host_db NAME [demo-size]: creates database NAME with the host schema, what the plug-in
# adds to it (plugin/sql) and, given a size, demo data.
load_host_db() {
    local db="$1" size="${2:-}"
    PGOPTIONS="-c client_min_messages=warning" psql -q -X -d postgres -c "DROP DATABASE IF EXISTS $db" >/dev/null
    psql -q -X -d postgres -c "CREATE DATABASE $db" >/dev/null
    for f in "$ROOT"/host/db/[0-9]*.sql; do
        psql -q -X -v ON_ERROR_STOP=1 -d "$db" -f "$f" >/dev/null
    done
    # Only the password's SHA-256 is stored, and it is the key of the role proof: it goes in
    # as COPY data on standard input, never in a statement the server may log nor in a
    # program's arguments, which any local user can read.
    printf '%s' "$ESTORNO_ROLE_PASSWORD" | sha256sum | cut -d' ' -f1 |
        psql -q -X -v ON_ERROR_STOP=1 -d "$db" -f <(cat <<'SQL'
CREATE TEMP TABLE senha_nova (senha_hash text NOT NULL);
\copy senha_nova FROM pstdin
INSERT INTO brexo.senha_papel (papel, senha_hash)
SELECT 'brexo_user', senha_hash FROM senha_nova
ON CONFLICT (papel) DO UPDATE SET senha_hash = EXCLUDED.senha_hash;
SQL
) >/dev/null
    install_plugin_db "$db"
    if [ -n "$size" ]; then
        psql -q -X -v ON_ERROR_STOP=1 -d "$db" -c "CALL brexo_demo.gerar($size)" >/dev/null
    fi
}

# bench_server: the benchmarks' server. A private one in a temporary folder, gone at exit;
# or, with BENCH_PG=FOLDER, one kept in FOLDER (started if it is not running, left running),
# so that a large demo is loaded once for many runs. Exports PGHOST, PGPORT, PGUSER, BENCH_OUT
# (a private folder for the run's files) and ESTORNO_ROLE_PASSWORD.
bench_server() {
    if [ -n "${BENCH_PG:-}" ]; then
        mkdir -p "$BENCH_PG"
        export PGPORT="${PGPORT:-25432}"
        if [ -f "$BENCH_PG/data/postmaster.pid" ]; then
            export PGHOST="$(cd "$BENCH_PG" && pwd)/sock" PGUSER=postgres
            runtime_dir "$BENCH_PG"
        else
            pg_start "$BENCH_PG"
        fi
        ensure_role_password "$BENCH_PG/role_password"
        BENCH_OUT="$(mktemp -d -t estorno-bench-out.XXXXXX)"
        trap 'rm -rf "$BENCH_OUT"' EXIT
    else
        local dir
        dir="$(mktemp -d -t estorno-bench-pg.XXXXXX)"
        export PGPORT=$((20000 + RANDOM % 20000))
        pg_start "$dir"
        ensure_role_password "$dir/role_password"
        BENCH_OUT="$dir/out"
        mkdir -p "$BENCH_OUT"
        # shellcheck disable=SC2064
        trap "pg_stop '$dir'; rm -rf '$dir'" EXIT
    fi
    chmod 700 "$BENCH_OUT"
    export BENCH_OUT
}

# bench_db SIZE: sets BENCH_DB to a database holding the demo of SIZE outgoing lines, loaded
# now unless a kept server (BENCH_PG) already has it whole (the size is recorded as the
# database's comment once the load has ended), and writes ESTORNO_CONFIG for it.
bench_db() {
    local size="$1" db="estorno_bench_$1"
    local loaded
    loaded="$(psql -X -Atq -d postgres -c "SELECT shobj_description(oid, 'pg_database') FROM pg_database WHERE datname = '$db'")"
    if [ "$loaded" != "demo $size" ]; then
        load_host_db "$db" "$size" >&2
        psql -X -q -d postgres -c "COMMENT ON DATABASE $db IS 'demo $size'" >/dev/null
    else
        # a kept demo gets the plug-in's migrations added since it was loaded
        install_plugin_db "$db" >&2
    fi
    export ESTORNO_CONFIG="$BENCH_OUT/estorno.ini"
    (umask 077; printf '[database]\nserver_name="host=%s port=%s dbname=%s"\nuser_name=brexo_app\nrole_password=%s\n' \
        "$PGHOST" "$PGPORT" "$db" "$ESTORNO_ROLE_PASSWORD" >"$ESTORNO_CONFIG")
    BENCH_DB="$db"
}

# bench_drop_db NAME: drops a benchmark's database unless the server is kept (BENCH_PG).
bench_drop_db() {
    [ -n "${BENCH_PG:-}" ] && return 0
    PGOPTIONS="-c client_min_messages=warning" psql -q -X -d postgres -c "DROP DATABASE $1" >/dev/null
}

# install_plugin_db NAME: the plug-in's own objects, through the batch tool's migrations as an
# administrator runs them ($ESTORNO_RELATORIO, default the normal build's). Before the tool
# is built, the migration files go in with psql, unrecorded.
install_plugin_db() {
    local db="$1" tool="${ESTORNO_RELATORIO:-$ROOT/build/bin/estorno-relatorio}"
    if [ -x "$tool" ]; then
        # A settings file of its own, empty: the environment says everything.
        local ini
        ini="$(mktemp)"
        printf '[database]\n' >"$ini"
        ESTORNO_CONFIG="$ini" ESTORNO_SERVER_NAME="host=$PGHOST port=$PGPORT dbname=$db" \
            ESTORNO_USER_NAME="$PGUSER" ESTORNO_PASSWORD='' \
            "$tool" --atualizar-banco >/dev/null || { rm -f "$ini"; return 1; }
        rm -f "$ini"
    else
        echo "estorno-relatorio is not built yet: plug-in objects loaded with psql" >&2
        for f in "$ROOT"/plugin/sql/[0-9]*.sql; do
            psql -q -X -v ON_ERROR_STOP=1 -1 -d "$db" -f "$f" >/dev/null
        done
    fi
}

# The role password is an installation setting: kept in a private file, never printed.
ensure_role_password() {
    local f="$1"
    if [ -z "${ESTORNO_ROLE_PASSWORD:-}" ]; then
        if [ ! -s "$f" ]; then
            (umask 077; set +o pipefail; LC_ALL=C tr -dc 'A-Z0-9' </dev/urandom | head -c 29 >"$f")
        fi
        ESTORNO_ROLE_PASSWORD="$(cat "$f")"
    fi
    export ESTORNO_ROLE_PASSWORD
}
