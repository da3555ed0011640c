"""Installs the built program into a temporary prefix and into a .deb, and checks what a user gets."""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

FREEDOOM = "/usr/share/games/doom/freedoom1.wad"

# Everything an install holds, relative to its prefix: nothing else may appear.
EXPECTED_FILES = {
    "bin/quillmap": 0o755,
    "share/quillmap/EDITOR.DAT": 0o644,
    "share/man/man6/quillmap.6": 0o644,
    "share/doc/quillmap/README.md": 0o644,
    "share/doc/quillmap/LICENSE": 0o644,
}

USAGE_LINES = [
    "Use a mouse to control the pointer",
    "To get or drop items,press the LEFT button !",
    "To change an item press the RIGHT one !",
    "To QUIT press ESC",
    "Have fun....",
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
    for wanted in ("QUILLMAP(6)", "QUILLMAP_SCALE", "EXIT STATUS", "/usr/share/quillmap/EDITOR.DAT"):
        if wanted not in result.stdout:
            fail(f"the rendered page lacks {wanted!r}")


def package_version(build):
    with open(os.path.join(build, "CPackConfig.cmake"), encoding="utf-8") as config:
        match = re.search(r'set\(CPACK_PACKAGE_VERSION "([^"]+)"\)', config.read())
    if not match:
        fail("CPackConfig.cmake names no package version")
    return match.group(1)


def check_package(build, work, version):
    output = os.path.join(work, "package")
    run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", output], cwd=work)
    architecture = run(["dpkg", "--print-architecture"]).stdout.strip()
    deb = os.path.join(output, f"quillmap_{version}_{architecture}.deb")
    if not os.path.isfile(deb):
        fail(f"cpack made {sorted(os.listdir(output))}, not {os.path.basename(deb)}")

    fields = {}
    for field in ("Package", "Version", "Section", "Depends", "Maintainer", "Description"):
        fields[field] = run(["dpkg-deb", "-f", deb, field]).stdout.strip()
    expected = {"Package": "quillmap", "Version": version, "Section": "games"}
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


def check_usage_screen(prefix, work, version):
    folder = os.path.join(work, "game")
    os.mkdir(folder)
    wad = os.path.join(folder, "doom.wad")
    shutil.copyfile(FREEDOOM, wad)
    shutil.copyfile(os.path.join(prefix, "share/quillmap/EDITOR.DAT"), os.path.join(folder, "EDITOR.DAT"))
    with open(wad, "rb") as file:
        before = hashlib.sha256(file.read()).hexdigest()
    result = subprocess.run([os.path.join(prefix, "bin/quillmap"), "help"], cwd=folder, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        fail(f"the usage run ended with {result.returncode}:\n{result.stdout}{result.stderr}")
    lines = result.stdout.splitlines()
    banner = "Quillmap V" + ".".join(version.split(".")[:2])
    if banner not in lines:
        fail(f"the banner does not read {banner!r}, so the package version and the program disagree:\n{result.stdout}")
    if lines[-len(USAGE_LINES) - 1:] != USAGE_LINES + [""]:
        fail("the usage screen is not the program's last output:\n" + result.stdout)
    with open(wad, "rb") as file:
        if hashlib.sha256(file.read()).hexdigest() != before:
            fail("the usage run changed doom.wad")


def main():
    build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    version = package_version(build)
    with tempfile.TemporaryDirectory(prefix="quillmap-install-") as work:
        prefix = os.path.join(work, "prefix")
        run(["cmake", "--install", build, "--prefix", prefix])
        check_file_list(files_under(prefix), "the install")
        with open(os.path.join(prefix, "share/quillmap/EDITOR.DAT"), "rb") as installed, \
             open(os.path.join(source, "data/EDITOR.DAT"), "rb") as delivered:
            data = installed.read()
            if data != delivered.read() or b"\r\n" not in data:
                fail("the installed EDITOR.DAT is not data/EDITOR.DAT byte for byte, CRLF line ends kept")
        check_manual_page(os.path.join(prefix, "share/man/man6/quillmap.6"))
        check_usage_screen(prefix, work, version)
        check_package(build, work, version)
    print("install, manual page, package and usage run as expected")


main()
