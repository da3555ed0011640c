"""Installs the built program into a temporary prefix and into a .deb, and checks what a user gets."""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402  (its Xvfb)

FREEDOOM = "/usr/share/games/doom/freedoom1.wad"

# Everything an install holds, relative to its prefix: nothing else may appear.
EXPECTED_FILES = {
    "bin/quillmap": 0o755,
    "bin/quillmap-check": 0o755,
    "share/quillmap/EDITOR.DAT": 0o644,
    "share/quillmap/EDITOR2.DAT": 0o644,
    "share/man/man1/quillmap.1.gz": 0o644,
    "share/man/man1/quillmap-check.1.gz": 0o644,
    "share/doc/quillmap/README": 0o644,
    "share/doc/quillmap/copyright": 0o644,
    "share/doc/quillmap/changelog.Debian.gz": 0o644,
    "share/lintian/overrides/quillmap": 0o644,
}

BANNER_END = "Report faults at the Quillmap issue tracker\n\n\n"
NO_DISPLAY = ("Quillmap needs a graphical desktop, but no display is set. Start it from a terminal on the desktop, "
              "or set DISPLAY to its display (for example DISPLAY=:0).\n")

USAGE_LINES = [
    "Use a mouse to control the pointer",
    "To get or drop items,press the LEFT button !",
    "To change an item press the RIGHT one !",
    "To QUIT press ESC",
    "Have fun....",
    "",
    "F1, h or ? in the window lists every key and button; man quillmap tells the rest.",
    "QUILLMAP_WAD=FILE quillmap opens FILE, an IWAD or a PWAD, instead of doom.wad.",
]

# Libraries that serve only the tests or the benchmarks.
TEST_ONLY = ("png", "gtest", "gmock", "benchmark")


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(command, **options):
    result = subprocess.run(command, capture_output=True, text=True, timeout=120, **options)
    if result.returncode != 0:
        fail(f"{' '.join(command)} ended with {result.returncode}:\n{result.stdout}{result.stderr}")
    return result


def files_under(root):
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root)] = os.lstat(path).st_mode & 0o777
    return found


def check_file_list(found, where):
    if set(found) != set(EXPECTED_FILES):
        fail(f"{where} holds {sorted(found)}, expected {sorted(EXPECTED_FILES)}")
    for name, mode in EXPECTED_FILES.items():
        if found[name] != mode:
            fail(f"{where}: {name} has mode {oct(found[name])}, expected {oct(mode)}")


def check_manual_page(page):
    environment = dict(os.environ, MANWIDTH="80")
    result = run(["man", "--warnings", "-l", page], env=environment)
    if result.stderr.strip():
        fail("man warns about the page:\n" + result.stderr)
    for wanted in ("QUILLMAP(1)", "QUILLMAP_SCALE", "QUILLMAP_WAD", "F9", "EXIT STATUS", "/usr/share/quillmap/EDITOR.DAT"):
        if wanted not in result.stdout:
            fail(f"the rendered page lacks {wanted!r}")


def check_check_page(page):
    environment = dict(os.environ, MANWIDTH="80")
    result = run(["man", "--warnings", "-l", page], env=environment)
    if result.stderr.strip():
        fail("man warns about the check's page:\n" + result.stderr)
    for wanted in ("QUILLMAP-CHECK(1)", "EXIT STATUS", "stuck-in-wall", "summary errors="):
        if wanted not in result.stdout:
            fail(f"the check's rendered page lacks {wanted!r}")


def check_check_program(program, work, environment):
    """The installed check on a copy of Freedoom's E1M1, with no display: the report and the catalogue's names."""
    folder, before = game_folder(work, "check-game")
    result = subprocess.run([program, "doom.wad", "E1M1"], cwd=folder, stdin=subprocess.DEVNULL, env=environment,
                            capture_output=True, text=True, timeout=60)
    if result.returncode not in (0, 1) or result.stderr or not result.stdout.rstrip().split("\n")[-1].startswith("E1M1 summary "):
        fail(f"the installed check ended with {result.returncode}:\n{result.stdout}{result.stderr}")
    if 'name="Imp"' not in result.stdout:
        fail("the installed check does not name the types from the installed catalogue:\n" + result.stdout)
    if wad_hash(folder) != before:
        fail("the installed check changed doom.wad")


def package_version(build):
    """The program's version and the package's (the program's, a dash, the packaging release)."""
    with open(os.path.join(build, "CPackConfig.cmake"), encoding="utf-8") as config:
        text = config.read()
    match = re.search(r'set\(CPACK_PACKAGE_VERSION "([^"]+)"\)', text)
    release = re.search(r'set\(CPACK_DEBIAN_PACKAGE_RELEASE "([^"]+)"\)', text)
    if not match or not release:
        fail("CPackConfig.cmake names no package version or release")
    return match.group(1), match.group(1) + "-" + release.group(1)


def scratch_environment(work, **changes):
    """The user's environment with HOME and the XDG folders in empty scratch folders."""
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    environment = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                       XDG_DATA_DIRS=os.path.join(home, "system-data"), XDG_CONFIG_HOME=os.path.join(home, "config"))
    environment.update(changes)
    return {name: value for name, value in environment.items() if value is not None}


def game_folder(work, name):
    """A new folder holding only a copy of the game file, and that file's hash."""
    folder = os.path.join(work, name)
    os.mkdir(folder)
    shutil.copyfile(FREEDOOM, os.path.join(folder, "doom.wad"))
    return folder, wad_hash(folder)


def wad_hash(folder):
    with open(os.path.join(folder, "doom.wad"), "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def start_in(program, folder, environment, arguments=()):
    return subprocess.run([program, *arguments], cwd=folder, stdin=subprocess.DEVNULL, env=environment,
                          capture_output=True, text=True, timeout=60)


# A sanitizer or unoptimised build leaves the hardening out (CMakeLists.txt says why): its package
# is not the one users get, and lintian rightly says so.
UNHARDENED_FINDINGS = ("hardening-no-bindnow", "hardening-no-fortify-functions")


def build_is_hardened(build):
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        return "QUILLMAP_HARDENED:INTERNAL=ON" in cache.read().splitlines()


def check_lintian(deb, hardened):
    """Every finding of lintian, down to its pedantic notes, must be one that packaging/lintian-overrides
    explains: lintian then prints none (an override no longer needed shows as unused-override)."""
    if shutil.which("lintian") is None:
        fail("lintian is not installed (scripts/install-deps.sh installs it)")
    result = subprocess.run(["lintian", "-I", "--pedantic", deb], capture_output=True, text=True, timeout=240)
    findings = [line for line in result.stdout.splitlines() if re.match(r"[EWIPXC]: ", line)
                and (hardened or not any(tag in line for tag in UNHARDENED_FINDINGS))]
    if result.returncode != 0 or findings:
        fail(f"lintian finds what no override explains (exit {result.returncode}):\n{result.stdout}{result.stderr}")


def check_package(build, work, version, package):
    output = os.path.join(work, "package")
    run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", output], cwd=work)
    architecture = run(["dpkg", "--print-architecture"]).stdout.strip()
    deb = os.path.join(output, f"quillmap_{package}_{architecture}.deb")
    if not os.path.isfile(deb):
        fail(f"cpack made {sorted(os.listdir(output))}, not {os.path.basename(deb)}")

    fields = {}
    for field in ("Package", "Version", "Section", "Depends", "Maintainer", "Description"):
        fields[field] = run(["dpkg-deb", "-f", deb, field]).stdout.strip()
    expected = {"Package": "quillmap", "Version": package, "Section": "utils"}
    for field, value in expected.items():
        if fields[field] != value:
            fail(f"package field {field} is {fields[field]!r}, expected {value!r}")
    if not fields["Maintainer"] or len(fields["Description"].splitlines()) < 2:
        fail(f"package lacks a maintainer or a long description: {fields}")
    depends = [entry.split()[0] for entry in fields["Depends"].split(", ")]
    if "libsdl2-2.0-0" not in depends or "zlib1g" not in depends:
        fail(f"Depends does not name SDL2's and zlib's runtimes: {fields['Depends']}")
    if any(word in name for name in depends for word in TEST_ONLY):
        fail(f"Depends names a test-only library: {fields['Depends']}")
    run(["dpkg-deb", "-I", deb])

    # dpkg-deb -c lists ./usr/... with folders; the files must be those of an install under /usr.
    listed = {}
    for line in run(["dpkg-deb", "-c", deb]).stdout.splitlines():
        permissions, path = line.split()[0], line.split()[-1]
        if permissions.startswith("-"):
            if not path.startswith("./usr/"):
                fail(f"the package puts {path} outside /usr")
            mode = sum(0o400 >> i for i, flag in enumerate(permissions[1:10]) if flag != "-")
            listed[path[len("./usr/"):]] = mode
    check_file_list(listed, "the package")
    check_lintian(deb, build_is_hardened(build))
    return deb


def check_unpacked_package(deb, work):
    """The package unpacked into a scratch root, run as a user would after installing it."""
    root = os.path.join(work, "root")
    run(["dpkg-deb", "-x", deb, root])
    program = os.path.join(root, "usr/bin/quillmap")

    # Nothing but the game file in the folder: the catalogue comes from where the package put it.
    folder, before = game_folder(work, "package-game")
    display, xvfb = harness.start_xvfb()
    try:
        # The display's system libraries keep memory to the process's end: in a sanitizer build
        # that is no leak of ours (the run that opens no display still looks for leaks).
        sanitizer = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        result = start_in(program, folder, scratch_environment(work, DISPLAY=display, WAYLAND_DISPLAY=None,
                                                               ASAN_OPTIONS=sanitizer))
    finally:
        xvfb.terminate()
        xvfb.wait()
    # No answers are given: the input ends at the prompt.
    if "\nEnter which Zone ? \nRuntime error 100 at " not in result.stdout or result.stderr:
        fail(f"with only doom.wad in the folder the program did not reach the level prompt "
             f"(exit {result.returncode}):\n{result.stdout}\nstderr: {result.stderr}")

    # Without a display: the usage screen still shows; otherwise one line, exit 1, nothing asked.
    no_display = scratch_environment(work, DISPLAY=None, WAYLAND_DISPLAY=None, SDL_VIDEODRIVER=None)
    usage = start_in(program, folder, no_display, ["--help"])
    if usage.returncode != 0 or not usage.stdout.endswith("\n".join(USAGE_LINES) + "\n\n"):
        fail(f"--help without a display ended with {usage.returncode}:\n{usage.stdout}{usage.stderr}")
    result = start_in(program, folder, no_display)
    if result.returncode != 1 or not result.stdout.endswith(BANNER_END + NO_DISPLAY) or result.stderr:
        fail(f"without a display the program ended with {result.returncode}:\n{result.stdout}\nstderr: {result.stderr}")
    if wad_hash(folder) != before:
        fail("a run of the unpacked package changed doom.wad")
    check_check_program(os.path.join(root, "usr/bin/quillmap-check"), work, no_display)

def check_usage_screen(prefix, work, version):
    folder, before = game_folder(work, "game")
    result = start_in(os.path.join(prefix, "bin/quillmap"), folder, scratch_environment(work), ["help"])
    if result.returncode != 0:
        fail(f"the usage run ended with {result.returncode}:\n{result.stdout}{result.stderr}")
    lines = result.stdout.splitlines()
    banner = "Quillmap V" + ".".join(version.split(".")[:2])
    if banner not in lines:
        fail(f"the banner does not read {banner!r}, so the package version and the program disagree:\n{result.stdout}")
    if lines[-len(USAGE_LINES) - 1:] != USAGE_LINES + [""]:
        fail("the usage screen is not the program's last output:\n" + result.stdout)
    if wad_hash(folder) != before:
        fail("the usage run changed doom.wad")


def main():
    build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    version, package = package_version(build)
    if not os.path.exists(FREEDOOM):
        harness.skip(FREEDOOM + " is not installed")
    with tempfile.TemporaryDirectory(prefix="quillmap-install-") as work:
        prefix = os.path.join(work, "prefix")
        run(["cmake", "--install", build, "--prefix", prefix, "--strip"])
        check_file_list(files_under(prefix), "the install")
        for program in ("quillmap", "quillmap-check"):
            if "not stripped" in run(["file", os.path.join(prefix, "bin", program)]).stdout:
                fail(f"cmake --install --strip left {program} unstripped")
        for name in ("EDITOR.DAT", "EDITOR2.DAT"):
            with open(os.path.join(prefix, "share/quillmap", name), "rb") as installed, \
                 open(os.path.join(source, "data", name), "rb") as delivered:
                data = installed.read()
                if data != delivered.read() or b"\r\n" not in data:
                    fail("the installed %s is not data/%s byte for byte, CRLF line ends kept" % (name, name))
        check_manual_page(os.path.join(prefix, "share/man/man1/quillmap.1.gz"))
        check_check_page(os.path.join(prefix, "share/man/man1/quillmap-check.1.gz"))
        check_usage_screen(prefix, work, version)
        deb = check_package(build, work, version, package)
        check_unpacked_package(deb, work)
    print("install, manual page, package, lintian, usage run and the unpacked package's runs as expected")


main()
