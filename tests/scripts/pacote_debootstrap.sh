#!/usr/bin/env bash
# The batch tool's package on a fresh Debian 12 root, as the administrator of a server without
# a desktop meets it: apt installs it with its dependencies (their number is printed, with and
# without Qt's recommendations, and beside it those of the plug-in's package too) and no
# window library of Qt's comes with it, the installation says what the database needs, the administrator configures it as the manual
# page says (connection in /etc/estorno/estorno.ini for the fiscal group, the role password in
# the user's own file, mode 0600), upgrades the database as its owner, and a user of the
# reports checks the database and writes a report. Nothing of the machine is touched: the
# root is made by debootstrap (kept as a tarball in the cache folder, so it is made once) in
# a folder of the test's own, and only the private server's socket is lent to it.
# Slow and needs the network: runs only with ESTORNO_TESTE_DEBOOTSTRAP=1, as root.
#   pacote_debootstrap.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SRC="$1" BUILD="$2"
if [ "${ESTORNO_TESTE_DEBOOTSTRAP:-}" != 1 ]; then
    echo "skipped: a Debian root made by debootstrap is slow and needs the network;" \
         "ESTORNO_TESTE_DEBOOTSTRAP=1 runs it"
    exit 77
fi
if [ "$(id -u)" != 0 ] || ! command -v debootstrap >/dev/null; then
    echo "skipped: needs root and debootstrap"
    exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }
WORK="$(mktemp -d -t estorno-debootstrap-test.XXXXXX)"
RAIZ="$WORK/raiz"
DB="debootstrap_$$"
montados=()
cleanup() {
    local m
    for m in "${montados[@]}"; do
        umount "$m" 2>/dev/null || umount -l "$m" || { echo "still mounted: $m" >&2; return; }
    done
    psql -q -X -d postgres -c "DROP DATABASE IF EXISTS $DB WITH (FORCE)" >/dev/null 2>&1 || true
    rm -rf --one-file-system "$WORK"
}
trap cleanup EXIT
na_raiz() { chroot "$RAIZ" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/estorno"
BASE="$CACHE/debian-12-minbase.tar"
if [ ! -s "$BASE" ]; then
    mkdir -p "$CACHE"
    debootstrap --variant=minbase bookworm "$WORK/base" >"$WORK/debootstrap.log" 2>&1 ||
        { tail -n 20 "$WORK/debootstrap.log" >&2; fail "debootstrap"; }
    tar -C "$WORK/base" --numeric-owner -cf "$BASE.part" . && mv "$BASE.part" "$BASE"
    rm -rf --one-file-system "$WORK/base"
fi
mkdir -p "$RAIZ"
tar -C "$RAIZ" --numeric-owner -xf "$BASE"
cp /etc/resolv.conf "$RAIZ/etc/resolv.conf"
mount -t proc proc "$RAIZ/proc" && montados+=("$RAIZ/proc")

OUT="$WORK" "$SRC/scripts/package" --build-dir "$BUILD" >"$WORK/package.log" 2>&1 ||
    { cat "$WORK/package.log" >&2; fail "scripts/package"; }
cp "$(tail -n 2 "$WORK/package.log" | head -n 1)" "$RAIZ/root/estorno.deb"
cp "$(tail -n 1 "$WORK/package.log")" "$RAIZ/root/estorno-plugin.deb"

na_raiz apt-get update -qq >/dev/null || fail "apt-get update in the root"
instalados() { na_raiz apt-get install --simulate "$@" | grep -c '^Inst'; }
echo "packages apt installs with estorno: $(instalados /root/estorno.deb) by default," \
     "$(instalados --no-install-recommends /root/estorno.deb) without Qt's recommendations"
echo "with estorno-plugin too: $(instalados /root/estorno.deb /root/estorno-plugin.deb) by" \
     "default, $(instalados --no-install-recommends /root/estorno.deb /root/estorno-plugin.deb)" \
     "without Qt's recommendations"
na_raiz env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    /root/estorno.deb >"$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log" >&2; fail "apt-get install"; }
for p in libqt6widgets6 libqt6printsupport6; do
    if na_raiz dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        fail "$p came with the batch tool's package"
    fi
done
grep -q "estorno: não foi possível conferir a versão do banco: .*não está configurado" \
    "$WORK/apt.log" || { cat "$WORK/apt.log" >&2; fail "the installation said nothing of the database"; }

# A host database without the plug-in's objects, reached through the server's socket.
psql -q -X -d postgres -c "CREATE DATABASE $DB TEMPLATE ${ESTORNO_TEMPLATE_DB:-estorno_template}"
psql -q -X -d "$DB" -c "CALL brexo_demo.gerar(600)" \
    -c "DROP TABLE brexo_fis.estorno_versao_banco, brexo_fis.estorno_ajuste_apuracao, brexo_fis.estorno_fechamento, brexo_fis.estorno_fechamento_grupo, brexo_fis.estorno_fechamento_documento CASCADE"
mkdir -p "$RAIZ$PGHOST"
mount --bind "$PGHOST" "$RAIZ$PGHOST" && montados=("$RAIZ$PGHOST" "${montados[@]}")

# The manual page's steps.
na_raiz groupadd fiscal
na_raiz useradd -m -g fiscal fiscal
sed -i -e "s|^;server_name=.*|server_name=\"host=$PGHOST port=$PGPORT dbname=$DB\"|" \
    -e 's|^;user_name=.*|user_name=brexo_app|' "$RAIZ/etc/estorno/estorno.ini"
na_raiz chgrp fiscal /etc/estorno/estorno.ini
na_raiz env ESTORNO_USER_NAME=postgres estorno-relatorio --atualizar-banco ||
    fail "--atualizar-banco as the schemas' owner"
# the password goes through standard input, never an argument
senha_de() {
    printf '%s' "$ESTORNO_ROLE_PASSWORD" | na_raiz runuser -u "$1" -- env HOME="/home/$1" sh -c \
        'umask 077; mkdir -p ~/.config/estorno
         { printf "[database]\nrole_password="; cat; printf "\n"; } >~/.config/estorno/estorno.ini'
}
senha_de fiscal
como_fiscal() { na_raiz runuser -u fiscal -- env HOME=/home/fiscal "$@"; }
como_fiscal estorno-relatorio --verificar-banco >"$WORK/verificar.log" 2>&1 ||
    { cat "$WORK/verificar.log" >&2; fail "--verificar-banco as a user of the reports"; }
como_fiscal estorno-relatorio --empresa 1 --ano 2026 --tipo consumo --forma sintetico \
    --csv - >"$WORK/consumo.csv" 2>"$WORK/erro.log" || { cat "$WORK/erro.log" >&2; fail "CSV"; }
[ "$(wc -l <"$WORK/consumo.csv")" -gt 1 ] || fail "empty CSV"
[ ! -s "$WORK/erro.log" ] || { cat "$WORK/erro.log" >&2; fail "a report wrote on standard error"; }
# A close made for the fiscal team, in the team's folder: another user of the group reads
# its files and checks it.
na_raiz useradd -m -g fiscal fiscal2
senha_de fiscal2
na_raiz install -d -g fiscal -m 2770 /srv/fechamentos
como_fiscal sh -c 'umask 007; estorno-relatorio --fechamento --ano 2026 --mes 03 --empresas 1 \
    --pasta /srv/fechamentos' >"$WORK/fechamento.log" 2>&1 ||
    { cat "$WORK/fechamento.log" >&2; fail "the close as a user of the reports"; }
como_fiscal2() { na_raiz runuser -u fiscal2 -- env HOME=/home/fiscal2 "$@"; }
como_fiscal2 sh -c 'cd /srv/fechamentos/2026-03 && sha256sum --quiet -c manifesto.sha256' \
    >"$WORK/leitura.log" 2>&1 || { cat "$WORK/leitura.log" >&2; fail "the team reads the close"; }
como_fiscal2 grep -q "11.222.333/0001-81\|11222333000181" /srv/fechamentos/2026-03/resumo.csv ||
    fail "the close's summary does not name the group"
como_fiscal2 estorno-relatorio --conferir --ano 2026 --mes 03 --empresas 1 \
    >"$WORK/conferir.log" 2>&1 || { cat "$WORK/conferir.log" >&2; fail "--conferir by the team"; }
# a password the group may read is refused by name
na_raiz chmod 640 /home/fiscal/.config/estorno/estorno.ini
como_fiscal estorno-relatorio --verificar-banco >"$WORK/legivel.log" 2>&1 &&
    fail "a role password others may read was used"
grep -q "modo 0640" "$WORK/legivel.log" || { cat "$WORK/legivel.log" >&2; fail "refusal"; }
echo "installed on a fresh Debian 12 root, configured from the manual page, ran and closed a month as users of the group"
