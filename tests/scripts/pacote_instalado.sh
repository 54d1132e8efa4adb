#!/usr/bin/env bash
# The Debian packages as an administrator meets them: scripts/package builds them from this
# build and lintian has no errors; the batch tool's package names no window library (Qt's
# widgets and printing go with the plug-in's package only); it installs alone, its
# post-installation step says that the database needs the plug-in's migrations, its tool runs
# against the private server (upgrading the database, checking it, writing a CSV), its manual
# page and completion are found; the plug-in's package installs beside it and the host program
# loads the plug-in installed; and a purge leaves none of their files.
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
    dpkg-query -W -f='${Package} ${Version} ${Status}\n' estorno estorno-plugin 2>/dev/null || true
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
DEB="$(tail -n 2 "$WORK/package.log" | head -n 1)"
DEB_PLUGIN="$(tail -n 1 "$WORK/package.log")"
VERSION="$(sed -n 's/^project(estorno VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")"
ARCH="$(dpkg --print-architecture)"
[ "$(basename "$DEB")" = "estorno_${VERSION}_$ARCH.deb" ] || fail "package named $DEB"
[ "$(basename "$DEB_PLUGIN")" = "estorno-plugin_${VERSION}_$ARCH.deb" ] ||
    fail "plug-in's package named $DEB_PLUGIN"
[ "$(dpkg-deb -f "$DEB" Version)" = "$VERSION" ] || fail "package version"
[ "$(dpkg-deb -f "$DEB_PLUGIN" Version)" = "$VERSION" ] || fail "plug-in's package version"

# The batch tool's package names no window library, the plug-in's names them (computed, not
# written by hand) and the batch tool's package of its own version.
dpkg-deb -f "$DEB" Depends | grep -q "libqt6gui6" || fail "computed dependencies missing"
if dpkg-deb -f "$DEB" Depends | grep -E 'libqt6(widgets|printsupport)6'; then
    fail "the batch tool's package depends on Qt's widgets or printing"
fi
for d in "estorno (= $VERSION)" libqt6widgets6 libqt6printsupport6; do
    dpkg-deb -f "$DEB_PLUGIN" Depends | grep -qF "$d" || fail "the plug-in's package lacks $d"
done

# What they hold, and what they must not.
dpkg-deb -c "$DEB" >"$WORK/conteudo"
dpkg-deb -c "$DEB_PLUGIN" >"$WORK/conteudo-plugin"
for f in ./usr/bin/estorno-relatorio ./usr/lib/estorno/libestorno_platform_db.so.1 \
         ./usr/share/estorno/sql/0001_ajuste_apuracao.sql \
         ./usr/share/man/man1/estorno-relatorio.1.gz \
         ./usr/share/bash-completion/completions/estorno-relatorio \
         ./usr/share/doc/estorno/copyright; do
    grep -q " $f\$" "$WORK/conteudo" || fail "$f is not in the package"
done
for f in ./usr/lib/estorno/libestorno.so ./usr/share/doc/estorno-plugin/copyright; do
    grep -q " $f\$" "$WORK/conteudo-plugin" || fail "$f is not in the plug-in's package"
done
if grep ' ./usr/lib/estorno/libestorno.so$' "$WORK/conteudo"; then
    fail "the plug-in is in the batch tool's package"
fi
if grep -E ' ./(etc|usr/bin)/' "$WORK/conteudo-plugin"; then
    fail "the batch tool's files are in the plug-in's package"
fi
grep -q '^-rw-r----- root/root .* ./etc/estorno/estorno.ini$' "$WORK/conteudo" ||
    fail "estorno.ini is not root's, mode 0640"
dpkg-deb -e "$DEB" "$WORK/control"
[ "$(cat "$WORK/control/conffiles")" = "/etc/estorno/estorno.ini" ] || fail "conffiles"
if cat "$WORK/conteudo" "$WORK/conteudo-plugin" | grep -E 'brexo-host|50_demo|host/db'; then
    fail "host or demo files packaged"
fi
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
# The tool and its libraries, as installed, need no window library (Qt's painting, yes).
readelf -d "$TOOL" | grep -q 'NEEDED.*libQt6Gui' || fail "readelf does not list the tool's libraries"
for f in "$TOOL" "$RAIZ"/usr/lib/estorno/*.so.*; do
    if readelf -d "$f" | grep -E 'NEEDED.*libQt6(Widgets|PrintSupport)'; then
        fail "$f needs Qt's widgets or printing"
    fi
done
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

# The plug-in's package beside it: the host program loads the plug-in installed, which finds
# the batch tool's package's libraries beside it.
dpkg_raiz -i "$DEB_PLUGIN" >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log" >&2; fail "dpkg -i plug-in"; }
PLUGIN="$RAIZ/usr/lib/estorno/libestorno.so"
ldd "$PLUGIN" >"$WORK/ldd" || fail "ldd $PLUGIN"
grep -q "libestorno_platform_db.so.1 => $RAIZ/usr/lib/estorno/" "$WORK/ldd" ||
    { cat "$WORK/ldd" >&2; fail "the plug-in does not find the private libraries installed"; }
if grep 'not found' "$WORK/ldd"; then fail "the plug-in misses a library"; fi
ESTORNO_USER_NAME=brexo_app ESTORNO_PLUGIN="$PLUGIN" QT_QPA_PLATFORM=offscreen \
    "$BUILD/bin/brexo-host" --smoke >"$WORK/host.log" 2>&1 || { cat "$WORK/host.log" >&2; fail "host --smoke"; }
grep -q "Plug-in $PLUGIN loaded" "$WORK/host.log" || { cat "$WORK/host.log" >&2; fail "host --smoke"; }

# Purge: none of its files stays (a conffile changed by the administrator included).
echo "; mudado" >>"$RAIZ/etc/estorno/estorno.ini"
mapfile -t arquivos < <(dpkg --root="$RAIZ" -L estorno estorno-plugin)
dpkg_raiz --purge estorno-plugin estorno >"$WORK/dpkg.log" 2>&1 ||
    { cat "$WORK/dpkg.log" >&2; fail "dpkg --purge"; }
for f in "${arquivos[@]}"; do
    # Its files, and its own folders; shared folders (/usr/bin, ...) stay.
    if [ -e "$RAIZ$f" ] && { [ ! -d "$RAIZ$f" ] || [[ "$(basename "$f")" == estorno* ]]; }; then
        fail "$f left after purge"
    fi
done
[ "$(sistema)" = "$antes" ] || fail "the machine's own estorno changed"
echo "packages installed, ran and purged cleanly in $RAIZ; the machine's installation untouched"
