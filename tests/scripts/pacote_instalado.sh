#!/usr/bin/env bash
# The Debian package as an administrator meets it: scripts/package builds it from this build
# and lintian has no errors; it installs, its post-installation step says that the database
# needs the plug-in's migrations, its tool runs against the private server (upgrading the
# database, checking it, writing a CSV), its manual page and completion are found, and a
# purge leaves none of its files.
# Nothing of the machine's own installation is touched: the package goes into a root of the
# test's own (dpkg --root, maintainer scripts run outside a chroot as DPKG_ROOT says), and an
# estorno installed on the machine, with its /etc/estorno, stays exactly as it was.
# Needs root for dpkg (CI runs the tests as root); skipped otherwise.
#   pacote_instalado.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SRC="$1" BUILD="$2"
if [ "$(id -u)" != 0 ]; then
    echo "skipped: dpkg unpacks a package's files as root, even into a root of its own"
    exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }
WORK="$(mktemp -d /tmp/estorno-pacote-test.XXXXXX)"
DB="pacote_$$"
RAIZ="$WORK/raiz"
cleanup() {
    psql -q -X -d postgres -c "DROP DATABASE IF EXISTS $DB WITH (FORCE)" >/dev/null 2>&1 || true
    rm -rf "$WORK"
}
trap cleanup EXIT

# What the machine has of ours, to compare at the end.
sistema() {
    dpkg-query -W -f='${Package} ${Version} ${Status}\n' estorno 2>/dev/null || true
    find /etc/estorno /usr/lib/estorno /usr/bin/estorno-relatorio -printf '%p %m %s %T@\n' \
        2>/dev/null | sort || true
    [ -f /etc/estorno/estorno.ini ] && md5sum /etc/estorno/estorno.ini || true
}
antes="$(sistema)"

# An empty root with a dpkg database of its own.
mkdir -p "$RAIZ/var/lib/dpkg/info" "$RAIZ/var/lib/dpkg/updates" "$RAIZ/var/log"
: >"$RAIZ/var/lib/dpkg/status"
# The dependencies are the machine's (the tool runs with its libraries); the maintainer
# scripts run here, with DPKG_ROOT naming the root.
dpkg_raiz() {
    dpkg --root="$RAIZ" --force-depends --force-script-chrootless --log=/dev/null "$@"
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

# The installed tool against the private server: a host without the plug-in's objects.
psql -q -X -d postgres -c "CREATE DATABASE $DB TEMPLATE ${ESTORNO_TEMPLATE_DB:-estorno_template}"
psql -q -X -d "$DB" -c "CALL brexo_demo.gerar(600)" \
    -c "DROP TABLE brexo_fis.estorno_versao_banco, brexo_fis.estorno_ajuste_apuracao, brexo_fis.estorno_fechamento, brexo_fis.estorno_fechamento_grupo, brexo_fis.estorno_fechamento_documento CASCADE"
printf '[database]\n' >"$WORK/estorno.ini"
export ESTORNO_CONFIG="$WORK/estorno.ini" ESTORNO_SERVER_NAME="host=$PGHOST port=$PGPORT dbname=$DB"

# The post-installation step reads the database as the configured login.
ESTORNO_USER_NAME="$PGUSER" dpkg_raiz -i "$DEB" >"$WORK/dpkg.log" 2>&1 ||
    { cat "$WORK/dpkg.log" >&2; fail "dpkg -i"; }
grep -q "estão na versão 0 e este programa traz a .*--atualizar-banco" "$WORK/dpkg.log" ||
    { cat "$WORK/dpkg.log" >&2; fail "the installation did not say that the database needs an upgrade"; }
TOOL="$RAIZ/usr/bin/estorno-relatorio"
[ "$("$TOOL" --version)" = "estorno-relatorio $VERSION" ] || fail "--version"
[ "$(man -M "$RAIZ/usr/share/man" -w estorno-relatorio)" = "$RAIZ/usr/share/man/man1/estorno-relatorio.1.gz" ] ||
    fail "man does not find the page"
[ "$(stat -c '%a %U' "$RAIZ/etc/estorno/estorno.ini")" = "640 root" ] || fail "estorno.ini mode"
completa() {
    RAIZ="$RAIZ" bash -c 'source "$RAIZ/usr/share/bash-completion/completions/estorno-relatorio"
             COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _estorno_relatorio
             echo "${COMPREPLY[*]}"' completa "$@"
}
[ "$(completa estorno-relatorio --tipo '')" = "consumo credito" ] || fail "completion of --tipo"
[ "$(completa estorno-relatorio --forma a)" = "analitico" ] || fail "completion of --forma"
[ "$(completa estorno-relatorio --verificar-b)" = "--verificar-banco" ] || fail "completion of options"
[ "$(completa estorno-relatorio --verif)" = "--verificar-efd --verificar-banco" ] || fail "completion of options"

cd "$WORK"
ESTORNO_USER_NAME=brexo_app "$TOOL" --verificar-banco >"$WORK/antes.txt" &&
    fail "--verificar-banco passed a host without the plug-in's objects"
grep -q "FALTA: falta o objeto do plug-in brexo_fis.estorno_ajuste_apuracao" "$WORK/antes.txt" ||
    fail "--verificar-banco did not name the missing table"
ESTORNO_USER_NAME="$PGUSER" "$TOOL" --atualizar-banco ||
    fail "--atualizar-banco"
ESTORNO_USER_NAME=brexo_app "$TOOL" --verificar-banco || fail "--verificar-banco"
ESTORNO_USER_NAME=brexo_app "$TOOL" --empresa 1 --ano 2026 --tipo consumo \
    --forma sintetico --csv "$WORK/consumo.csv" || fail "CSV"
[ "$(wc -l <"$WORK/consumo.csv")" -gt 1 ] || fail "empty CSV"
cd /

# Purge: none of its files stays (a conffile changed by the administrator included).
echo "; mudado" >>"$RAIZ/etc/estorno/estorno.ini"
mapfile -t arquivos < <(dpkg --root="$RAIZ" -L estorno)
dpkg_raiz --purge estorno >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log" >&2; fail "dpkg --purge"; }
for f in "${arquivos[@]}"; do
    # Its files, and its own folders; shared folders (/usr/bin, ...) stay.
    if [ -e "$RAIZ$f" ] && { [ ! -d "$RAIZ$f" ] || [[ "$(basename "$f")" == estorno* ]]; }; then
        fail "$f left after purge"
    fi
done
[ "$(sistema)" = "$antes" ] || fail "the machine's own estorno changed"
echo "package installed, ran and purged cleanly in $RAIZ; the machine's installation untouched"
