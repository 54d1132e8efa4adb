#!/usr/bin/env bash
# The Debian package as an administrator meets it: scripts/package builds it from this build
# and lintian has no errors; it installs, its tool runs against the private server
# (upgrading the database, checking it, writing a CSV), its manual page and completion are
# found, and a purge leaves none of its files. Needs root (CI runs the tests as root).
#   pacote_instalado.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SRC="$1" BUILD="$2"
if [ "$(id -u)" != 0 ]; then
    echo "skipped: installing a package needs root"
    exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }
WORK="$(mktemp -d /tmp/estorno-pacote-test.XXXXXX)"
DB="pacote_$$"
cleanup() {
    dpkg-query -W estorno >/dev/null 2>&1 && dpkg --purge estorno >/dev/null 2>&1 || true
    psql -q -X -d postgres -c "DROP DATABASE IF EXISTS $DB WITH (FORCE)" >/dev/null 2>&1 || true
    rm -rf "$WORK"
}
trap cleanup EXIT
if dpkg-query -W -f='${Status}' estorno 2>/dev/null | grep -q installed; then
    fail "a package estorno is already installed here; this test would remove it"
fi

# dpkg waits for no one: another apt run on the machine holds its lock for a while.
dpkg_retry() {
    local i
    for i in $(seq 1 60); do
        if "$@" >"$WORK/dpkg.log" 2>&1; then return 0; fi
        grep -q "lock" "$WORK/dpkg.log" || { cat "$WORK/dpkg.log" >&2; return 1; }
        sleep 2
    done
    cat "$WORK/dpkg.log" >&2
    return 1
}

OUT="$WORK" "$SRC/scripts/package" --build-dir "$BUILD" >"$WORK/package.log" 2>&1 ||
    { cat "$WORK/package.log" >&2; fail "scripts/package"; }
cat "$WORK/package.log"
DEB="$(tail -n 1 "$WORK/package.log")"
VERSION="$(sed -n 's/^project(estorno VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")"
[ "$(basename "$DEB")" = "estorno_${VERSION}_$(dpkg --print-architecture).deb" ] ||
    fail "package named $DEB"
[ "$(dpkg-deb -f "$DEB" Version)" = "$VERSION" ] || fail "package version"
dpkg-deb -f "$DEB" Depends | grep -q "libqt6core6" || fail "computed dependencies missing"

# What it holds, and what it must not.
dpkg-deb -c "$DEB" >"$WORK/conteudo"
for f in ./usr/bin/estorno-relatorio ./usr/lib/estorno/libestorno.so \
         ./usr/share/estorno/sql/0001_ajuste_apuracao.sql \
         ./usr/share/man/man1/estorno-relatorio.1.gz \
         ./usr/share/bash-completion/completions/estorno-relatorio; do
    grep -q " $f\$" "$WORK/conteudo" || fail "$f is not in the package"
done
grep -q '^-rw-r----- root/root .* ./etc/estorno/estorno.ini$' "$WORK/conteudo" ||
    fail "estorno.ini is not root's, mode 0640"
dpkg-deb -e "$DEB" "$WORK/control"
[ "$(cat "$WORK/control/conffiles")" = "/etc/estorno/estorno.ini" ] || fail "conffiles"
if grep -E 'brexo-host|50_demo|host/db' "$WORK/conteudo"; then fail "host or demo files packaged"; fi
if grep -Ei 'password=[^ ]|role_password=[^ ]' <(dpkg-deb --fsys-tarfile "$DEB" |
        tar -xO ./etc/estorno/estorno.ini | grep -v '^;'); then
    fail "a secret in the example configuration"
fi

dpkg_retry dpkg -i "$DEB" || fail "dpkg -i"
[ "$(/usr/bin/estorno-relatorio --version)" = "estorno-relatorio $VERSION" ] || fail "--version"
[ "$(man -w estorno-relatorio)" = /usr/share/man/man1/estorno-relatorio.1.gz ] ||
    fail "man does not find the page"
completa() {
    bash -c 'source /usr/share/bash-completion/completions/estorno-relatorio
             COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _estorno_relatorio
             echo "${COMPREPLY[*]}"' completa "$@"
}
[ "$(completa estorno-relatorio --tipo '')" = "consumo credito" ] || fail "completion of --tipo"
[ "$(completa estorno-relatorio --forma a)" = "analitico" ] || fail "completion of --forma"
[ "$(completa estorno-relatorio --verif)" = "--verificar-banco" ] || fail "completion of options"

# The installed tool against the private server: a host without the plug-in's objects.
psql -q -X -d postgres -c "CREATE DATABASE $DB TEMPLATE ${ESTORNO_TEMPLATE_DB:-estorno_template}"
psql -q -X -d "$DB" -c "CALL brexo_demo.gerar(600)" \
    -c "DROP TABLE brexo_fis.estorno_versao_banco, brexo_fis.estorno_ajuste_apuracao, brexo_fis.estorno_fechamento, brexo_fis.estorno_fechamento_grupo, brexo_fis.estorno_fechamento_documento CASCADE"
printf '[database]\n' >"$WORK/estorno.ini"
export ESTORNO_CONFIG="$WORK/estorno.ini" ESTORNO_SERVER_NAME="host=$PGHOST port=$PGPORT dbname=$DB"
cd "$WORK"
ESTORNO_USER_NAME=brexo_app /usr/bin/estorno-relatorio --verificar-banco >"$WORK/antes.txt" &&
    fail "--verificar-banco passed a host without the plug-in's objects"
grep -q "FALTA: falta o objeto do plug-in brexo_fis.estorno_ajuste_apuracao" "$WORK/antes.txt" ||
    fail "--verificar-banco did not name the missing table"
ESTORNO_USER_NAME="$PGUSER" /usr/bin/estorno-relatorio --atualizar-banco ||
    fail "--atualizar-banco"
ESTORNO_USER_NAME=brexo_app /usr/bin/estorno-relatorio --verificar-banco || fail "--verificar-banco"
ESTORNO_USER_NAME=brexo_app /usr/bin/estorno-relatorio --empresa 1 --ano 2026 --tipo consumo \
    --forma sintetico --csv "$WORK/consumo.csv" || fail "CSV"
[ "$(wc -l <"$WORK/consumo.csv")" -gt 1 ] || fail "empty CSV"
cd /

# Purge: none of its files stays (a conffile changed by the administrator included).
echo "; mudado" >>/etc/estorno/estorno.ini
mapfile -t arquivos < <(dpkg -L estorno)
dpkg_retry dpkg --purge estorno || fail "dpkg --purge"
for f in "${arquivos[@]}"; do
    # Its files, and its own folders; shared folders (/usr/bin, ...) stay.
    if [ -e "$f" ] && { [ ! -d "$f" ] || [[ "$(basename "$f")" == estorno* ]]; }; then
        fail "$f left after purge"
    fi
done
echo "package installed, ran and purged cleanly"
