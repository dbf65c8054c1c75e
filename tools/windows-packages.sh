# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=sh disable=SC2154 # the variables are set by tools/windows-tests
# The package steps of tools/windows-tests, which sources this file after setting up its variables ($root,
# $prefix, $program_build, $packages, $version, $zip_name, $setup_name, $tool) and its helpers (wine, the
# data file, failing): the zip and the installer are made with CPack and tried under wine as a Windows user
# would, and the DLLs and resources of the packaged program are checked.

package() {
    need_qt
    [ -f "$program_build/CPackConfig.cmake" ] || fail "$program_build is not built; run build-program first"
    rm -rf "$packages"
    mkdir -p "$packages"
    (cd "$program_build" && cpack -B "$packages" -G ZIP && cpack -B "$packages" -G NSIS)
    rm -rf "$packages/_CPack_Packages"
    for file in "$zip_name.zip" "$setup_name"; do
        [ -s "$packages/$file" ] || fail "CPack made no $packages/$file"
    done
    say "made $packages/$zip_name.zip and $packages/$setup_name"
}

need_package() {
    need_qt
    [ -s "$packages/$1" ] || fail "$packages/$1 is missing; run the package step first"
}

unpack_zip() {
    need_package "$zip_name.zip"
    new_scratch
    # A folder name with a blank, as under "Downloads\My programs".
    mkdir "$scratch/My programs"
    unzip -q "$packages/$zip_name.zip" -d "$scratch/My programs"
    portable="$scratch/My programs/$zip_name"
    [ -f "$portable/ledora.exe" ] || fail "the zip has no $zip_name/ledora.exe"
}

# The DLLs that ship with Windows (and with wine) which the program and its plug-ins may import.
system_dlls="advapi32 authz comctl32 comdlg32 crypt32 d3d9 d3d11 d3d12 dwmapi dwrite dxgi gdi32 imm32 kernel32"
system_dlls="$system_dlls mpr msvcrt netapi32 ntdll ole32 oleaut32 setupapi shcore shell32 shlwapi user32 userenv"
system_dlls="$system_dlls uxtheme version winmm winspool ws2_32 wtsapi32"

imports_of() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r'; }

check_imports() {
    unpack_zip
    command -v x86_64-w64-mingw32-objdump >/dev/null || fail "x86_64-w64-mingw32-objdump is missing (binutils-mingw-w64-x86-64)"
    # Wine's own system folder tells which names are Windows' DLLs.
    prepare_prefix
    system32="$prefix/drive_c/windows/system32"
    failures=0
    imported=""
    binaries=$(cd "$portable" && find . -iname '*.exe' -o -iname '*.dll' | sed 's,^\./,,' | sort)
    for binary in $binaries; do
        for dll in $(imports_of "$portable/$binary"); do
            name=$(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]')
            imported="$imported $name"
            if [ -n "$(find "$portable" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
                continue
            fi
            base=${name%.dll}
            case " $system_dlls " in
                *" $base "*) known=yes ;;
                *) known=no ;;
            esac
            if [ "$known" = yes ] && [ -f "$system32/$name" ]; then
                continue
            fi
            # API sets: names that Windows' loader (and wine's) maps to its own DLLs, with no file of their own.
            case "$name" in api-ms-win-*) continue ;; esac
            echo "windows-tests: $binary imports $dll, which is neither in the package nor a Windows system DLL" >&2
            failures=$((failures + 1))
        done
    done
    # No more than is needed: every DLL beside the program is imported by one of the package's files, and
    # the plug-ins are the program's three.
    for dll in $(cd "$portable" && ls -- *.dll); do
        name=$(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]')
        case " $imported " in
            *" $name "*) ;;
            *) echo "windows-tests: the package holds $dll, which nothing imports" >&2; failures=$((failures + 1)) ;;
        esac
    done
    plugins=$(cd "$portable" && find . -mindepth 2 -iname '*.dll' | sed 's,^\./,,' | sort | tr '\n' ' ')
    [ "$plugins" = "imageformats/qjpeg.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll " ] || {
        echo "windows-tests: the package's plug-ins are $plugins" >&2
        failures=$((failures + 1))
    }
    [ "$failures" -eq 0 ] || fail "$failures faults in the DLLs of the package"
    say "every DLL that $(printf '%s\n' "$binaries" | wc -l) files of the package import is in it or one of Windows' own"
}

# The Windows resources of the packaged program: the icon with its 16, 32, 48 and 256 pixel pictures (256 is
# written as 0 in an icon directory), and the version information.
check_resources() {
    unpack_zip
    resources=$(x86_64-w64-mingw32-windres -i "$portable/ledora.exe" -O rc) || fail "the resources of ledora.exe cannot be read"
    sizes=$(printf '%s\n' "$resources" | sed -n 's/^ *"\\\([0-7]*\)\\\([0-7]*\)\\000\\000", 1, 32,.*/\1 \2/p' |
        while read -r width height; do
            [ "$width" = "$height" ] || echo "not-square"
            size=$(printf '%d' "0$width")
            [ "$size" -ne 0 ] || size=256
            echo "$size"
        done | tr '\n' ' ')
    [ "$sizes" = "16 32 48 256 " ] || fail "the icon of ledora.exe has the pictures \"$sizes\", not 16, 32, 48 and 256 pixels"
    for value in '"ProductName", "Quendral Ledora"' "\"ProductVersion\", \"$version\"" "\"FileVersion\", \"$version\"" \
        '"LegalCopyright", L"Copyright \251 2026 Quendral"' '"OriginalFilename", "ledora.exe"'; do
        printf '%s\n' "$resources" | grep -qF "VALUE $value" || fail "the version information of ledora.exe lacks $value"
    done
    say "ledora.exe carries its icon (16, 32, 48, 256 pixels) and its version information"
}

check_zip() {
    need_tool
    unpack_zip
    # The zip holds the portable folder and nothing else.
    expected="Ledora.txt License.txt Qt6Core.dll Qt6Gui.dll Qt6Svg.dll Qt6Widgets.dll docs/Help.htm docs/Options.htm"
    expected="$expected imageformats/qjpeg.dll ledora.exe libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll"
    expected="$expected platforms/qwindows.dll styles/qwindowsvistastyle.dll"
    listed=$(cd "$portable" && find . -type f | sed 's,^\./,,' | LC_ALL=C sort | tr '\n' ' ')
    # shellcheck disable=SC2086 # one name a word
    [ "$listed" = "$(printf '%s\n' $expected | LC_ALL=C sort | tr '\n' ' ')" ] ||
        fail "the zip holds: $listed"
    [ "$(ls "$scratch/My programs")" = "$zip_name" ] || fail "the zip holds more than the folder $zip_name"

    start_wine
    write_data_file "$portable"
    rm -f "$prefix"/drive_c/users/*/Temp/quendral-ledora-*.lock
    # Nothing on wine's search path: the program finds all it needs in its own folder.
    (cd "$portable" && exec timeout 120 "$wine" ledora.exe) &
    first=$!
    wait_for_lock "$first"
    (cd "$portable" && timeout 60 "$wine" "$tool" end-session ledora.exe) || fail "the session could not be ended for the program"
    wait "$first" || true
    saved_data_file >"$scratch/expected"
    cmp -s "$portable/lddata.txt" "$scratch/expected" || fail "the program from the zip did not save its data file in its folder"
    say "the program from the zip started in its folder and saved its data file there"
}

# Reads a value of the registry; empty when there is none.
registry_value() {
    timeout 60 "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^[[:space:]]*$2[[:space:]]*REG_[A-Z_]*[[:space:]]*//p"
}

# Turns a Windows path of wine's C: drive into the path on this machine.
# shellcheck disable=SC1003 # one backslash for tr
unix_path() { printf '%s' "$1" | sed "s,^[Cc]:,$prefix/drive_c," | tr '\\' /; }

# The rights that a program's manifest asks for at its start: asInvoker, highestAvailable or requireAdministrator.
execution_level() { LC_ALL=C grep -a -o 'requestedExecutionLevel level="[A-Za-z]*"' "$1" | sed 's/.*"\(.*\)"/\1/'; }

# Where the install of a mode (CurrentUser or AllUsers) puts the program and its Start-menu entry, and where
# it registers its uninstaller ($user_folder is wine's user's folder).
mode_paths() {
    if [ "$1" = CurrentUser ]; then
        root_key=HKCU
        installed="$user_folder/AppData/Local/Programs/Quendral Ledora"
        entry="$user_folder/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quendral Ledora.lnk"
    else
        root_key=HKLM
        installed="$prefix/drive_c/Program Files/Quendral Ledora"
        entry="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quendral Ledora.lnk"
    fi
    uninstall_key="$root_key\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quendral Ledora"
    product_key="$root_key\\Software\\Quendral\\Quendral Ledora"
}

# Fails unless the program is installed in the mode $1 and only there: its folder, its Start-menu entry and
# its registration, and none of the other mode's. $2 says what was done.
expect_installed_only() {
    mode_paths "$1"
    if [ ! -f "$installed/ledora.exe" ] || [ ! -f "$installed/Uninstall.exe" ]; then
        fail "$2: no program in $installed"
    fi
    [ -f "$entry" ] || fail "$2: no Start-menu entry $entry"
    [ "$(registry_value "$uninstall_key" DisplayName)" = "Quendral Ledora" ] || fail "$2: no uninstaller under $uninstall_key"
    [ -n "$(registry_value "$product_key" InstallLocation)" ] || fail "$2: no InstallLocation under $product_key"
    if [ "$1" = CurrentUser ]; then other=AllUsers; else other=CurrentUser; fi
    mode_paths "$other"
    if [ -e "$installed/ledora.exe" ] || [ -e "$installed/Uninstall.exe" ]; then
        fail "$2: the install for $other stayed in $installed"
    fi
    [ ! -e "$entry" ] || fail "$2: two Start-menu entries; the one for $other, $entry, stayed"
    [ -z "$(registry_value "$uninstall_key" DisplayName)" ] ||
        fail "$2: two uninstallers; the one for $other stayed under $uninstall_key"
    [ -z "$(registry_value "$product_key" InstallLocation)" ] || fail "$2: the InstallLocation under $product_key stayed"
    mode_paths "$1"
}

# Fails unless the program is installed in neither mode.
expect_not_installed() {
    for each in CurrentUser AllUsers; do
        mode_paths "$each"
        if [ -e "$installed/ledora.exe" ] || [ -e "$entry" ] || [ -n "$(registry_value "$uninstall_key" DisplayName)" ]; then
            fail "$1: the program is installed for $each"
        fi
    done
}

# Runs the uninstaller of the mode $2 in place, so that it is waited for, with the arguments after $2: with
# wine's user's own token when $1 is "run", or with the limited token that Windows gives an administrator's
# programs under UAC when it is "unelevated". Sets $status.
uninstall_in_place() {
    how=$1
    mode_paths "$2"
    shift 2
    # shellcheck disable=SC1003 # one backslash for tr
    folder=$(printf 'C:%s' "${installed#"$prefix"/drive_c}" | tr / '\\')
    status=0
    timeout 300 "$wine" "$tool" "$how" "$folder\\Uninstall.exe" "$@" "_?=$folder" || status=$?
    # An uninstaller run in place cannot remove itself: that is left to its caller, as the installer does.
    if [ "$status" -eq 0 ]; then
        rm -f "$installed/Uninstall.exe"
        rmdir "$installed" 2>/dev/null || true
    fi
}

# Runs the installer with the limited token of an administrator's programs under UAC; sets $status.
install_unelevated() {
    status=0
    timeout 300 "$wine" "$tool" unelevated "$(windows_path "$scratch/$setup_name")" "$@" || status=$?
}

check_installer() {
    need_tool
    need_package "$setup_name"
    start_wine
    new_scratch
    cp "$packages/$setup_name" "$scratch/"
    user_folder=""
    for folder in "$prefix"/drive_c/users/*; do
        [ "${folder##*/}" = Public ] || user_folder="$folder"
    done
    [ -n "$user_folder" ] || fail "wine's prefix has no user folder"
    data="$user_folder/AppData/Local/Quendral Ledora"
    # Neither the installer nor the uninstaller asks for an administrator's rights at its start: only an
    # install for all users does, once it is chosen.
    [ "$(execution_level "$scratch/$setup_name")" = asInvoker ] ||
        fail "the installer asks for the rights \"$(execution_level "$scratch/$setup_name")\" at its start"
    for mode in CurrentUser AllUsers; do
        mode_paths "$mode"
        # The user's data folder is made by the installer when it is missing.
        rm -rf "$data"
        (cd "$scratch" && timeout 300 "$wine" "$setup_name" /S "/$mode") || fail "the installer ($mode) failed"
        [ -f "$installed/ledora.exe" ] || fail "the installer ($mode) put no ledora.exe in $installed"
        [ -f "$entry" ] || fail "the installer ($mode) made no Start-menu entry $entry"
        for document in docs/Help.htm docs/Options.htm Ledora.txt License.txt; do
            [ -f "$data/$document" ] || fail "the installer ($mode) put no $document in the data folder $data"
        done
        [ "$(registry_value "$uninstall_key" DisplayName)" = "Quendral Ledora" ] ||
            fail "the installer ($mode) registered no uninstaller under $uninstall_key"
        uninstaller=$(registry_value "$uninstall_key" UninstallString)
        [ "$(execution_level "$installed/Uninstall.exe")" = asInvoker ] ||
            fail "the uninstaller ($mode) asks for the rights \"$(execution_level "$installed/Uninstall.exe")\" at its start"
        [ -n "$(registry_value "$uninstall_key" EstimatedSize)" ] ||
            fail "the installer ($mode) registered no EstimatedSize under $uninstall_key"

        # The Start-menu entry starts the program in the user's data folder.
        # shellcheck disable=SC1003 # one backslash for tr
        windows_entry=$(printf 'C:%s' "${entry#"$prefix"/drive_c}" | tr / '\\')
        link=$(timeout 60 "$wine" "$tool" shortcut "$windows_entry" | tr -d '\r') || fail "the Start-menu entry ($mode) cannot be read"
        working=$(printf '%s\n' "$link" | sed -n 2p)
        [ "$(unix_path "$working")" = "$data" ] ||
            fail "the Start-menu entry ($mode) has the working folder $working, not the user's data folder"
        write_data_file "$data"
        printf ';\r\n,\r\n"\r\n' >"$data/ldoptions.txt"
        cp "$data/ldoptions.txt" "$scratch/options"
        rm -f "$prefix"/drive_c/users/*/Temp/quendral-ledora-*.lock
        timeout 60 "$wine" "$tool" open "$windows_entry" || fail "the Start-menu entry ($mode) could not be opened"
        wait_for_lock
        end_session
        saved_data_file >"$scratch/expected"
        cmp -s "$data/lddata.txt" "$scratch/expected" ||
            fail "the program started from the Start-menu entry ($mode) did not save its data file in $data"

        # Started from the Start menu again after the data folder was removed, it makes the folder anew.
        rm -rf "$data"
        rm -f "$prefix"/drive_c/users/*/Temp/quendral-ledora-*.lock
        timeout 60 "$wine" "$tool" open "$windows_entry" || fail "the Start-menu entry ($mode) could not be opened"
        wait_for_lock
        for document in docs/Help.htm docs/Options.htm Ledora.txt License.txt; do
            [ -f "$data/$document" ] || fail "the Start-menu entry ($mode) did not put $document into a new data folder"
        done
        stop_wine
        start_wine

        # While the program runs, neither the installer nor the uninstaller (which runs from a copy of itself
        # in the temporary folder, so that its exit code is not seen) changes anything.
        rm -f "$prefix"/drive_c/users/*/Temp/quendral-ledora-*.lock
        timeout 60 "$wine" "$tool" open "$windows_entry" || fail "the Start-menu entry ($mode) could not be opened"
        wait_for_lock
        status=0
        (cd "$scratch" && timeout 120 "$wine" "$setup_name" /S "/$mode") || status=$?
        [ "$status" -eq 3 ] || fail "the installer ($mode) ran while the program ran (exit code $status)"
        # shellcheck disable=SC2086
        timeout 120 "$wine" "$(printf '%s' "$uninstaller" | sed 's/^"\([^"]*\)".*/\1/')" /$mode /S ||
            fail "the uninstaller ($mode) could not be started"
        sleep 5
        if [ ! -f "$installed/ledora.exe" ] || [ -z "$(registry_value "$uninstall_key" DisplayName)" ]; then
            fail "the uninstaller ($mode) removed the program while it ran"
        fi
        end_session

        write_data_file "$data"
        cp "$data/lddata.txt" "$scratch/kept"
        cp "$scratch/options" "$data/ldoptions.txt"
        # A data file kept beside the program stays too.
        cp "$data/lddata.txt" "$installed/lddata.txt"

        # The uninstaller (run from a copy of itself in the temporary folder) removes the program, the entry
        # and the registration, and leaves the data files.
        program=$(printf '%s' "$uninstaller" | sed 's/^"\([^"]*\)".*/\1/')
        arguments=$(printf '%s' "$uninstaller" | sed 's/^"[^"]*"[[:space:]]*//')
        # shellcheck disable=SC2086
        timeout 120 "$wine" "$program" $arguments /S || fail "the uninstaller ($mode) failed"
        waited=0
        while [ -f "$installed/ledora.exe" ] || [ -f "$installed/Uninstall.exe" ] ||
            [ -n "$(registry_value "$uninstall_key" DisplayName)" ]; do
            [ "$waited" -lt 120 ] || fail "the uninstaller ($mode) left the program in $installed or its registration"
            sleep 0.5
            waited=$((waited + 1))
        done
        [ ! -f "$entry" ] || fail "the uninstaller ($mode) left the Start-menu entry"
        cmp -s "$data/lddata.txt" "$scratch/kept" || fail "the uninstaller ($mode) did not leave lddata.txt"
        cmp -s "$data/ldoptions.txt" "$scratch/options" || fail "the uninstaller ($mode) did not leave ldoptions.txt"
        cmp -s "$installed/lddata.txt" "$scratch/kept" ||
            fail "the uninstaller ($mode) did not leave the data file beside the program"
        rm -rf "$installed"
        say "installed for $mode, started from the Start menu, saved in $data; uninstalled, data files kept"
    done

    # An install in the other mode replaces the one there is: one program, one Start-menu entry, one
    # uninstaller. (Wine's user is an administrator whose programs start with the full rights, as under a
    # Windows without UAC: the install for all users goes on without a prompt.)
    write_data_file "$data"
    cp "$data/lddata.txt" "$scratch/kept"
    for mode in CurrentUser AllUsers CurrentUser; do
        (cd "$scratch" && timeout 300 "$wine" "$setup_name" /S "/$mode") || fail "the installer ($mode) failed over the other mode"
        expect_installed_only "$mode" "installed for $mode over the other mode"
        cmp -s "$data/lddata.txt" "$scratch/kept" || fail "the install for $mode over the other mode changed lddata.txt"
    done
    # A silent install without a mode is for the user alone.
    (cd "$scratch" && timeout 300 "$wine" "$setup_name" /S) || fail "the installer (/S) failed"
    expect_installed_only CurrentUser "installed with /S alone"
    say "an install for one mode replaced the install for the other, each way; /S alone installed for the user"

    # Under UAC an administrator's programs start without the administrator's rights (wine gives that
    # limited token through $tool unelevated). The user alone needs none: the installer and the uninstaller
    # do their work without asking. For all users they ask Windows for the rights ("runas"); wine's "runas"
    # starts the program with the same limited token, as a declined prompt leaves it, so they end with exit
    # code 740 (228 as wine's exit status) having changed nothing. (A wine whose "runas" gives the rights
    # would have them install and uninstall for all users here.)
    no_rights=$((740 % 256))
    install_unelevated /S /CurrentUser
    [ "$status" -eq 0 ] || fail "the installer for the user alone, without an administrator's rights, failed (exit code $status)"
    expect_installed_only CurrentUser "installed for the user alone without an administrator's rights"
    for arguments in "/S /AllUsers" "/AllUsers /S /D=C:\\Quendral Ledora"; do
        # shellcheck disable=SC2086 # the arguments one a word, the folder's last
        install_unelevated $arguments
        [ "$status" -eq "$no_rights" ] ||
            fail "the installer $arguments without an administrator's rights ended with exit code $status, not 740"
        expect_installed_only CurrentUser "$arguments refused for want of rights"
        [ ! -e "$prefix/drive_c/Quendral Ledora" ] || fail "$arguments refused, yet made its folder"
    done
    uninstall_in_place unelevated CurrentUser /S
    [ "$status" -eq 0 ] || fail "the uninstaller for the user alone, without an administrator's rights, failed (exit code $status)"
    expect_not_installed "uninstalled for the user alone without an administrator's rights"

    # An install for all users: its uninstaller, and an install for the user alone that would replace it,
    # need the rights that are not given, and leave it whole.
    (cd "$scratch" && timeout 300 "$wine" "$setup_name" /S /AllUsers) || fail "the installer (AllUsers) failed"
    uninstall_in_place unelevated AllUsers /S
    [ "$status" -eq "$no_rights" ] ||
        fail "the uninstaller for all users without an administrator's rights ended with exit code $status, not 740"
    expect_installed_only AllUsers "the uninstall for all users refused for want of rights"
    install_unelevated /S
    [ "$status" -eq "$no_rights" ] ||
        fail "the installer /S over an install for all users, without an administrator's rights, ended with exit code $status, not 740"
    expect_installed_only AllUsers "/S over an install for all users refused for want of rights"
    uninstall_in_place run AllUsers /S
    [ "$status" -eq 0 ] || fail "the uninstaller for all users failed (exit code $status)"
    expect_not_installed "uninstalled at the end"
    cmp -s "$data/lddata.txt" "$scratch/kept" || fail "the installs and uninstalls changed lddata.txt"
    say "without an administrator's rights: installed and uninstalled for the user alone; for all users" \
        "refused with exit code 740 and nothing changed"
}

