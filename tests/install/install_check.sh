#!/usr/bin/env bash
# Installs the built programs into a temporary prefix and checks them as a user meets them:
# each program found on the search path prints the project's version and works on the
# bundled sample (the .prg outputs assembled by the acme found on the search path), giving
# the same bytes as the programs in the build folder; the man pages lint clean under mandoc
# and show every line of their program's --help; the bash completion completes options.
# Then packages the build with `cpack -G DEB` and lists the package's fields and files.
#
#   install_check.sh BUILD_DIR SAMPLE_PICTURE VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
sample=$2
version=$3
programs=(zarnit zarnit-fit zarnit-view zarnit-studio zarnit-show)

work=$(mktemp -d)
studio_pid=""
cleanup() {
    [[ -z $studio_pid ]] || kill "$studio_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

step() { printf '\n== install check: %s\n' "$*"; }
fail() {
    echo "install check FAILED: $*" >&2
    exit 1
}

step "cmake --install into a temporary prefix"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
(cd "$prefix" && find . ! -type d | sort)
for program in "${programs[@]}"; do
    for file in "bin/$program" "share/man/man1/$program.1" \
        "share/bash-completion/completions/$program"; do
        [[ -e $prefix/$file ]] || fail "$file was not installed"
    done
done

step "the installed programs on the search path, acme found there too"
acme=$(command -v acme) || fail "acme is not on the search path"
# Only the prefix and the system folders: nothing of the build folder.
export PATH=$prefix/bin:$(dirname "$acme"):/usr/bin:/bin
for program in "${programs[@]}"; do
    [[ $(command -v "$program") == "$prefix/bin/$program" ]] || fail "$program not found in the prefix"
    printed=$("$program" --version)
    echo "$printed"
    [[ $printed == "$program $version" ]] || fail "$program --version printed '$printed'"
done

# The same runs with the installed programs (by name) and the built ones (by path).
installed=$work/installed
built=$work/built
mkdir -p "$installed" "$built"
cp "$sample" "$installed/sample.png"
cp "$sample" "$built/sample.png"
run_both() {
    (cd "$installed" && "$@") >"$work/installed.out"
    (cd "$built" && "$build/$1" "${@:2}") >/dev/null
    cat "$work/installed.out"
}
run_both zarnit -mc -p sample.png
bg=$(sed -n 's/^bgcolor: //p' "$work/installed.out")
run_both zarnit-view -mc -bg "$bg" -withborder sample.png view.png
run_both zarnit-fit -mc sample.png fit.png fit.kla fit.prg
run_both zarnit-show -mc sample.png -h sample.png show.prg
for file in sample.png.bin sample.png-v.bin sample.png-c.bin sample.png.prg view.png fit.png \
    fit.kla fit.prg show.prg; do
    [[ -s $installed/$file ]] || fail "the installed programs wrote no $file"
    cmp "$installed/$file" "$built/$file" || fail "$file differs from the built programs' one"
done
ls -l "$installed"
# A C64 program file starts with its load address, $0801.
[[ $(od -An -tx1 -N2 "$installed/fit.prg") == " 01 08" ]] || fail "fit.prg is no C64 program"

# The studio serves its page on a free port and ends by SIGTERM (status 128 + 15) when sent it.
zarnit-studio --port 0 >"$work/studio.out" &
studio_pid=$!
for _ in $(seq 50); do
    grep -q serving "$work/studio.out" && break
    sleep 0.1
done
address=$(sed -n 's|.*serving on http://\(.*\)/$|\1|p' "$work/studio.out")
[[ -n $address ]] || fail "zarnit-studio did not start"
exec 3<>"/dev/tcp/${address%:*}/${address##*:}"
printf 'GET / HTTP/1.0\r\nHost: %s\r\n\r\n' "$address" >&3
page=$(cat <&3)
exec 3<&-
grep -q '^HTTP/1.[01] 200' <<<"$page" || fail "zarnit-studio did not serve its page"
kill "$studio_pid"
studio_status=0
wait "$studio_pid" || studio_status=$?
[[ $studio_status == 143 ]] || fail "zarnit-studio ended with status $studio_status on SIGTERM"
studio_pid=""
echo "zarnit-studio served its page at $address"

step "mandoc -T lint -W style on the man pages"
lint=$(mandoc -T lint -W style "$prefix"/share/man/man1/*.1 2>&1 || true)
[[ -z $lint ]] || fail "mandoc lint: $lint"
echo "no lint messages"
# Every line of a program's --help shows in its page.
for program in "${programs[@]}"; do
    shown=$(mandoc -T ascii "$prefix/share/man/man1/$program.1" | sed 's/.\x08//g')
    while IFS= read -r line; do
        line=$(sed -E 's/^ +//' <<<"$line")
        [[ -z $line ]] || grep -qF -- "$line" <<<"$shown" ||
            fail "the man page of $program lacks the --help line '$line'"
    done < <("$program" --help)
done
echo "every --help line is in its man page"

step "bash completion"
completed=$(
    source "$prefix/share/bash-completion/completions/zarnit-fit"
    COMP_WORDS=(zarnit-fit --dit)
    COMP_CWORD=1
    _zarnit
    echo "${COMPREPLY[*]}"
)
[[ $completed == --dither ]] || fail "zarnit-fit --dit completed to '$completed'"
echo "zarnit-fit --dit completes to $completed"

step "cpack -G DEB"
cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >/dev/null
debs=("$work"/package/zarnit_*.deb)
[[ -f ${debs[0]} ]] || fail "cpack made no .deb"
deb=${debs[0]}
echo "$(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
contents=$(dpkg-deb --contents "$deb")
awk '{ print $1, $3, $6 }' <<<"$contents"
depends=$(dpkg-deb --field "$deb" Depends)
for needed in acme libpng libjpeg libgif; do
    grep -q "$needed" <<<"$depends" || fail "the package does not depend on $needed"
done
for program in "${programs[@]}"; do
    grep -q " \./usr/bin/$program\$" <<<"$contents" ||
        fail "the package lacks /usr/bin/$program"
done
printf '\ninstall check: passed\n'
