#!/usr/bin/env python3
"""The setup program end to end, on the real program and the product's real payload.

    setup_e2e.py --system linux|wine --build BUILD --program SETUP_SCRIPTED --host QD_HOST
                 --work WORK --out PICTURES

The scripted build of the setup program (setup/entry/scripted/NSetupScript.h) carries the payload that
scripts/make-setup.sh makes of the build's plug-in, and a script clicks through it as a person would:

1. install: the wizard's every page, the Custom configuration, the VST2 folder typed on the directory page.
   Every file of the definition must land in the folder its group was given, the uninstall entry (Wine's
   registry; on Linux the program's registry store) and "setup.state" be written, the links made, and the
   installed plug-in (VST2 and VST3) must render the same audio in qd-host as the built one.
2. update: the installed program ("setup.exe update") asks an update server of this test's own on port 80
   of 127.0.0.1 (the definition's host name points there) for its index and its digest list, signed with the
   tests' key, and installs the offered package: a new file lands, the user's own preset survives in the
   merged preset file beside the new factory preset. Before that, the same update without room for a file of
   a later group (a small file system over that folder) and updates the maker did not sign (re-packed, no
   list, a wrong signature, an "execute" of a file the package does not write) change nothing; after it, an
   update of the first group alone leaves the other groups' files and lists as they were.
   Update-package installers left with Exit, refused, without room for the new stub (natively) and
   installed: setup.exe changes only in the last.
3. uninstall: every installed file, link and registry entry and "setup.state" go, the program stub and the
   user's presets stay; a reinstallation into the same folder keeps its setup.exe over a restart (Wine's
   too), also one that follows a removal at once (nothing left to the next start names it); its update
   manager and uninstaller start, and after its removal and a restart nothing else of the system changed
   (listings before and after). A large payload's check moves the bar while it reads its large file, and
   the maker's old preset file and the per-user one of that name stay as they were throughout.
5. download: a mirror's re-packed setup.dat (MD5 values to match, not the bytes the maker signed) is refused
   and not kept; the genuine download lands whole.
4. damaged payloads: cut short, a flipped byte in the index, a flipped byte in a stored file, a file name
   leading out of its folder: each ends with an error (the error page where the wizard could start) and
   nothing is installed.

Under Wine everything runs in a fresh prefix and a virtual X server of the test's own, and every window the
script shows is taken from the screen into PICTURES; on Linux the pictures are the off-screen windows' own.
The whole test runs in a network and mount namespace of its own (it needs root), so that port 80 and the
host name are the test's alone. Python's standard library, Xvfb and ImageMagick's import (Wine).
"""

import argparse
import bz2
import hashlib
import http.server
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.dont_write_bytecode = True  # the packer's modules are imported from the source tree
sys.path.insert(0, os.path.join(ROOT, "setup", "tools"))
sys.path.insert(0, os.path.join(ROOT, "product", "setup"))
import ed25519_sign  # noqa: E402
import make_factory_presets  # noqa: E402
import pack_setup  # noqa: E402

DEFINITION = os.path.join(ROOT, "product", "setup", "Quindrel.setup.xml")
DEMO = os.path.join(ROOT, "product", "presets", "Demo.xml")
UPDATE_TIME = "2025-06-01 12:00:00"
UPDATE_FILE = "quindrel-update-1.1"
ONE_GROUP_TIME = "2025-07-01 12:00:00"
ONE_GROUP_FILE = "quindrel-update-1.2"
PACKAGE_TIME = "2025-08-01 12:00:00"
BIG_SIZE = 4 << 20
# The stored file of the installer whose payload check must show progress while it reads that one file.
LARGE_SIZE = 16 << 20
DOWNLOAD_ID = "Quindrel"
DOWNLOAD_PART = 1 << 20
UNINSTALL_KEY = "software\\microsoft\\windows\\currentversion\\uninstall\\quindrel"
PROGRAM_SECONDS = 300
SERVER_SECONDS = 120
START_SECONDS = 90
START_ATTEMPTS = 3

failures = []


def check(condition, what):
    print(("ok     " if condition else "FAILED ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def fatal(what):
    print("FAILED " + what, flush=True)
    sys.exit(1)


# ---- Signatures ---------------------------------------------------------------------------------------------
# What the update server publishes is signed with the tests' Ed25519 key, whose public half the scripted
# build carries (setup/update/NUpdateTestSupport.h holds the same seed), by the maker's own signer.

TEST_KEY_SEED = hashlib.sha256(b"quindrel setup test key").digest()


def digest_list(entries, signature=True):
    """The signed list of (name, bytes); signature False leaves the list unsigned, "wrong" signs it wrongly."""
    body = "".join(f"sha256 {hashlib.sha256(data).hexdigest()} {name}\n" for name, data in entries).encode()
    if not signature:
        return body
    signed = bytearray(ed25519_sign.sign(TEST_KEY_SEED, body))
    if signature == "wrong":
        signed[7] ^= 1
    return body + b"ed25519 " + bytes(signed).hex().encode() + b"\n"


# ---- The test's own network ----------------------------------------------------------------------------


def update_host():
    return ET.parse(DEFINITION).getroot().get("updateaddress").split("/", 1)[0]


def enter_namespace(argv):
    """Runs the test again in a network and mount namespace: loopback up, the update host on 127.0.0.1."""
    if os.environ.get("QD_SETUP_E2E_NAMESPACE") == "1":
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        hosts = os.path.join(os.environ["QD_SETUP_E2E_WORK"], "hosts")
        with open(hosts, "w") as f:
            f.write(f"127.0.0.1 localhost {update_host()}\n::1 localhost\n")
        subprocess.run(["mount", "--bind", hosts, "/etc/hosts"], check=True)
        return
    if os.geteuid() != 0 or shutil.which("unshare") is None:
        fatal("the update server needs port 80 of a network namespace of the test's own: run as root")
    env = dict(os.environ, QD_SETUP_E2E_NAMESPACE="1")
    os.execvpe("unshare", ["unshare", "--net", "--mount", "--", sys.executable, os.path.abspath(__file__)] + argv, env)


class LocalServer:
    """An HTTP/1.0 server on port 80 of 127.0.0.1 that answers each GET with answer(path), or 404 for None; the
    paths asked for are kept in requests."""

    def __init__(self, answer):
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def do_GET(self):
                server.requests.append(self.path)
                body = answer(self.path)
                if body is None:
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 80), Handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class UpdateServer(LocalServer):
    """The update server of the definition's "updateaddress", answering the index, its packages (a package
    alone stands for UPDATE_FILE's) and the signed digest list of both: digests names what it lists (the
    index and the packages by default), signature how it is signed (see digest_list; None: no list)."""

    def __init__(self, index, package, digests=None, signature=True):
        packages = package if isinstance(package, dict) else {UPDATE_FILE: package}
        listed = digests if digests is not None else [("index", index)] + list(packages.items())
        signed = digest_list(listed, signature) if signature is not None else None

        def answer(path):
            query = path.partition("?")[2]
            name = query.partition("op=getupdate&updatename=")[2]
            if query == "op=getindex":
                return index
            if query == "op=getdigests":
                return signed
            if query.startswith("op=getupdate&updatename="):
                return packages.get(name)
            return None

        super().__init__(answer)


class DownloadMirror(LocalServer):
    """A download mirror ("http://127.0.0.1/mirror", the download DOWNLOAD_ID) serving files (name: bytes) in
    parts of DOWNLOAD_PART bytes, their INDEX.ZIP and the signed list of listed (name: the bytes the maker
    signed for it; the index is listed as it is served)."""

    def __init__(self, files, listed):
        routes, rows, size = {}, [], 0
        for number, (name, data) in enumerate(files.items()):
            file_id = f"f{number}"
            parts = [data[at:at + DOWNLOAD_PART] for at in range(0, len(data), DOWNLOAD_PART)]
            rows.append(f'<File ID="{file_id}" md5="{hashlib.md5(data).hexdigest()}">{name}' + "".join(
                f'<Part md5="{hashlib.md5(part).hexdigest()}">{k}</Part>' for k, part in enumerate(parts)) + "</File>")
            for k, part in enumerate(parts):
                routes[f"/mirror/{DOWNLOAD_ID}/{file_id}.{k}.zip"] = part
            size += len(data)
        index = f'<index Size="{size}">{"".join(rows)}</index>'.encode()
        routes[f"/mirror/{DOWNLOAD_ID}/INDEX.ZIP"] = index
        routes[f"/mirror/{DOWNLOAD_ID}/INDEX.DIGESTS"] = digest_list([("INDEX.ZIP", index)] + list(listed.items()))
        super().__init__(routes.get)


# ---- Payloads ----------------------------------------------------------------------------------------------


def plugin_inputs(build, presets):
    product = os.path.join(build, "product")
    module = os.path.join(product, "Quindrel.dll")
    if not os.path.exists(module):
        module = os.path.join(product, "Quindrel.so")
    return {"module": module, "style": os.path.join(product, "nstyle.nrf"),
            "bundle": os.path.join(product, "Quindrel.vst3"), "presets": presets, "demo": DEMO}


def write_presets(path, entries):
    with open(path, "wb") as f:
        f.write(make_factory_presets.make_presets(entries))


def library_bounds(data):
    """(start, end) of the library appended to a program."""
    length = struct.unpack("<Q", data[-8:])[0]
    return len(data) - 16 - length, len(data) - 16


def update_index(updates):
    """The server's index of (name, release time, file, package bytes, description)."""
    rows = "".join(f'<update name="{name}" time="{time_}" size="{len(package)}" filename="{file}.lib">{text}'
                   f'</update>' for name, time_, file, package, text in updates)
    return f'<?xml version="1.0" encoding="utf-8"?>\n<updates>{rows}</updates>\n'.encode()


def flipped(data, at):
    return data[:at] + bytes([data[at] ^ 0x55]) + data[at + 1:]


class Payloads:
    def __init__(self, args, folder):
        os.makedirs(folder, exist_ok=True)
        suffix = ".exe" if args.system == "wine" else ""
        self.installer = os.path.join(folder, "Quindrel-setup" + suffix)
        subprocess.run(["bash", os.path.join(ROOT, "scripts", "make-setup.sh"), args.build, args.program, self.installer],
                       check=True)
        with open(self.installer, "rb") as f:
            good = f.read()

        # The update: the same groups with one more file, a second factory preset and a later release time; the
        # VST2 group's style changes, and the VST3 group gets a large file that does not compress (which a
        # small file system in that folder cannot hold).
        presets = os.path.join(folder, "update-presets.xml")
        write_presets(presets, [("Factory", "Demo", DEMO), ("Factory", "Demo 2", DEMO)])
        inputs = plugin_inputs(args.build, presets)
        inputs["style2"] = os.path.join(folder, "nstyle-1.1.nrf")
        with open(inputs["style"], "rb") as f, open(inputs["style2"], "wb") as g:
            g.write(f.read() + b"1.1")
        inputs["big"] = os.path.join(folder, "big.bin")
        with open(inputs["big"], "wb") as f:
            f.write(random.Random(11).randbytes(BIG_SIZE))
        root = ET.parse(DEFINITION).getroot()
        for group in root.iter("files"):
            if group.get("name") == "Demo preset":
                ET.SubElement(group.find("dir"), "pack", {"input": "demo", "as": "Demo 2.xml"})
            if group.get("name") == "VST2 plug-in":
                next(p for p in group.iter("pack") if p.get("input") == "style").set("input", "style2")
            if group.get("name") == "VST3 plug-in":
                ET.SubElement(group, "pack", {"input": "big", "as": "Big.bin"})
        self.package = pack_setup.pack(root, inputs, attributes={"time": UPDATE_TIME})
        # The same update re-packed on the way with one byte of a file changed: tail and index agree with
        # the bytes, which are not those the maker signed.
        inputs_changed = dict(inputs, demo=os.path.join(folder, "demo-changed.xml"))
        demo = bytearray(read_bytes(DEMO))
        demo[len(demo) // 2] ^= 0x01
        write_bytes(inputs_changed["demo"], bytes(demo))
        self.repacked = pack_setup.pack(ET.parse(DEFINITION).getroot(), inputs_changed,
                                        attributes={"time": UPDATE_TIME})
        self.index = update_index([("Quindrel 1.1", UPDATE_TIME, UPDATE_FILE, self.package, "A second factory preset.")])

        # A later update of the first group alone: the installation's other groups are not its business.
        root = ET.parse(DEFINITION).getroot()
        for group in [g for g in root.findall("files")][1:]:
            root.remove(group)
        self.one_group = pack_setup.pack(root, plugin_inputs(args.build, presets), attributes={"time": ONE_GROUP_TIME})
        self.one_group_index = update_index([
            ("Quindrel 1.1", UPDATE_TIME, UPDATE_FILE, self.package, "A second factory preset."),
            ("Quindrel 1.2", ONE_GROUP_TIME, ONE_GROUP_FILE, self.one_group, "The VST2 plug-in.")])

        # Update-package installers (the program with an update as its payload) of the first group: a later
        # one, and one no later than the installation.
        self.package_installers = {}
        for name, time_ in (("later", PACKAGE_TIME), ("installed", UPDATE_TIME)):
            root = ET.parse(DEFINITION).getroot()
            for group in [g for g in root.findall("files")][1:]:
                root.remove(group)
            ET.SubElement(root, "updateinformation", {"name": "Quindrel " + name, "time": time_})
            self.package_installers[name] = pack_setup.pack(root, plugin_inputs(args.build, presets),
                                                            stub=args.program, attributes={"time": time_})

        # Damaged installers: cut short, a byte of the packed index, a byte inside the first stored file, and
        # a file whose name leads out of its folder.
        start, end = library_bounds(good)
        packed_index = struct.unpack("<Q", good[end - 12:end - 4])[0]
        root = ET.parse(DEFINITION).getroot()
        factory = os.path.join(folder, "presets.xml")
        write_presets(factory, [("Factory", "Demo", DEMO)])
        pack_setup.make_library(root, plugin_inputs(args.build, factory))
        first = next(e for e in root.iter("file"))
        entry_middle = start + int(first.get("filestart")) + 2000
        self.damaged = {
            "cut": good[:len(good) - 5000],
            "index": flipped(good, end - 28 - packed_index // 2),
            "entry": flipped(good, entry_middle),
        }
        # An installer whose payload starts with one large stored file that does not compress: its check
        # alone takes a moment, during which the total bar must move.
        root = ET.parse(DEFINITION).getroot()
        large_inputs = dict(plugin_inputs(args.build, factory), large=os.path.join(folder, "large.bin"))
        write_bytes(large_inputs["large"], random.Random(13).randbytes(LARGE_SIZE))
        root.find("files").insert(0, ET.Element("pack", {"input": "large", "as": "Large.bin"}))
        self.large_installer = os.path.join(folder, "Quindrel-large-setup" + suffix)
        write_bytes(self.large_installer, pack_setup.pack(root, large_inputs, stub=args.program))
        os.chmod(self.large_installer, 0o755)

        # A download (a program whose payload names a mirror) of a setup.exe and its setup.dat, and the same
        # setup.dat re-packed on the way: one stored byte changed, its tail and index consistent, and an
        # index whose MD5 values are those of the re-packed bytes.
        with open(args.program, "rb") as f:
            self.download_files = {"setup.exe": f.read(),
                                   "setup.dat": pack_setup.pack(ET.parse(DEFINITION).getroot(),
                                                                plugin_inputs(args.build, factory))}
        self.repacked_setup_dat = pack_setup.pack(ET.parse(DEFINITION).getroot(),
                                                  dict(plugin_inputs(args.build, factory),
                                                       demo=inputs_changed["demo"]))
        document = (f'<downloader ID="{DOWNLOAD_ID}"><Mirror>http://127.0.0.1/mirror</Mirror></downloader>'
                    ).encode()
        with open(args.program, "rb") as f:
            self.downloader = pack_setup.with_payload(f.read(), document)

        root = ET.parse(DEFINITION).getroot()
        for pack in root.iter("pack"):
            if pack.get("input") == "module":
                pack.set("as", "..\\..\\..\\..\\escaped.dll" if args.system == "wine" else "../../../../escaped.dll")
        with open(args.program, "rb") as f:
            stub = f.read()
        self.damaged["name"] = pack_setup.with_payload(
            stub, pack_setup.make_library(root, plugin_inputs(args.build, factory), allow_unsafe_names=True))
        self.folder = folder
        self.suffix = suffix

    def write_package_installer(self, name):
        path = os.path.join(self.folder, f"package-{name}" + self.suffix)
        with open(path, "wb") as f:
            f.write(self.package_installers[name])
        os.chmod(path, 0o755)
        return path

    def write_downloader(self, name):
        """The downloader program in a folder of its own (its download goes to a folder beside it)."""
        folder = os.path.join(self.folder, "download-" + name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        # With an extension on every system: the download folder is the program's path without it.
        path = os.path.join(folder, "Quindrel-download" + (self.suffix or ".run"))
        write_bytes(path, self.downloader)
        os.chmod(path, 0o755)
        return path

    def write_damaged(self, name):
        path = os.path.join(self.folder, f"damaged-{name}" + self.suffix)
        with open(path, "wb") as f:
            f.write(self.damaged[name])
        os.chmod(path, 0o755)
        return path


# ---- Scripts of the runs -----------------------------------------------------------------------------------


def install_script(vst2_folder, shots=True):
    script = f"""page onstart
shot 01-welcome
click Next
page configuration
shot 02-configuration
click custom
click Next
page components
shot 03-components
click Next
page directories
type vst2 {vst2_folder}
shot 04-directories
click Next
page processing
shot 05-processing
page onsuccess
shot 06-success
click Exit
"""
    return script if shots else "".join(line + "\n" for line in script.splitlines() if not line.startswith("shot "))


UPDATE_SCRIPT = """window updateinstaller
shot 07-update-manager
click Process
box 0
"""

# The same without its picture, for the runs after the first.
UPDATE_SCRIPT_PLAIN = UPDATE_SCRIPT.replace("shot 07-update-manager\n", "")

UNINSTALL_SCRIPT = """window uninstaller
shot 08-uninstaller
click Uninstall
box 0
"""

CORRUPT_SCRIPT = """box 0
"""

# The downloader: its one box (a refusal, or the question to run the installer, answered No).
DOWNLOAD_REFUSED_SCRIPT = """box 0
"""
DOWNLOAD_SCRIPT = """box 1
"""

# The update manager with nothing to offer: its box, and no window.
NOTHING_OFFERED_SCRIPT = """box 0
"""

# An update-package installer: left with Exit (and Yes), or its package installed (or refused) and the box
# that tells answered.
# An update manager that refuses the server's index: the box that tells, and no window.
REFUSED_INDEX_SCRIPT = """box 0
"""

PACKAGE_EXIT_SCRIPT = """window updateinstaller
click Exit
box 0
"""

PACKAGE_INSTALL_SCRIPT = """window updateinstaller
click Process
box 0
"""

# A payload that opens: the wizard runs up to the installation, which refuses it before making anything.
REFUSED_SCRIPT = """page onstart
click Next
page configuration
click Next
page directories
click Next
box 0
page onerror
{shot}click Exit
"""


# ---- The systems ---------------------------------------------------------------------------------------


class SilentStart(Exception):
    """A program showed no sign of life (see run's started) within START_SECONDS."""


def run(command, env, timeout=PROGRAM_SECONDS, started=None, **kwargs):
    """Runs a program to its end; its output in .stdout. The output goes through a file, not a pipe: a Wine
    server or Wine's own services that the program starts inherit its output, outlive it and would hold a
    pipe open, so that a wait for the pipe's end would last as long as they do. With started (a function of the
    size of the output so far that tells whether the program has shown a sign of life), a program still silent
    after START_SECONDS is ended and SilentStart raised."""
    with tempfile.TemporaryFile() as output:
        if started is None:
            result = subprocess.run(command, env=env, timeout=timeout, stdout=output, stderr=subprocess.STDOUT,
                                    **kwargs)
        else:
            process = subprocess.Popen(command, env=env, stdout=output, stderr=subprocess.STDOUT, **kwargs)
            begin, alive = time.monotonic(), False
            while process.poll() is None:
                waited = time.monotonic() - begin
                alive = alive or started(os.fstat(output.fileno()).st_size)
                if waited > timeout or (waited > START_SECONDS and not alive):
                    process.kill()
                    process.wait()
                    if alive:
                        raise subprocess.TimeoutExpired(command, timeout)
                    raise SilentStart()
                time.sleep(0.25)
            result = subprocess.CompletedProcess(command, process.returncode)
        output.seek(0)
        result.stdout = output.read().decode("utf-8", errors="replace")
    return result


def wait_for_server(env, timeout=SERVER_SECONDS):
    """Waits until the Wine server of the test's own prefix ends, which it does a moment after the prefix's last
    program. Under load, Wine's own services have been seen to stay behind after every program had ended (about
    one run of the test in fifteen on two busy processors): after the time-out they are ended by force, as what
    the test checks (the program's exit code, its log, its files) is in by then."""
    try:
        run(["wineserver", "-w"], env, timeout=timeout)
    except subprocess.TimeoutExpired:
        print(f"note   Wine's server still ran {timeout} s after the last program: its processes ended by force",
              flush=True)
        end_server(env)


def end_server(env):
    """Ends the prefix's Wine processes and waits until its server has gone: a program started meanwhile would
    reach the server that is ending and fail at once."""
    run(["wineserver", "-k"], env)
    run(["wineserver", "-w"], env, timeout=SERVER_SECONDS)


class System:
    """What differs between Linux and Wine: where things are, how programs start, the registry."""

    # Whether a start that came to nothing (no step of the script reached in START_SECONDS, or an end at once
    # without output) is tried again, up to START_ATTEMPTS starts in all: under Wine, on busy processors, a
    # start now and then hangs in Wine's loader before the program exists (Wine's list of processes at such a
    # time-out held only Wine's own services), or ends at once with exit code 255.
    retries_silent_start = False

    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.out = args.out

    def run_setup(self, program, arguments, script, name):
        """Runs the scripted program; the lines of its log."""
        folder = os.path.join(self.work, "runs")
        os.makedirs(folder, exist_ok=True)
        script_file = os.path.join(folder, name + ".script")
        log_file = os.path.join(folder, name + ".log")
        with open(script_file, "w") as f:
            f.write(script)
        if os.path.exists(log_file):
            os.remove(log_file)
        env = dict(self.env(), QD_SETUP_SCRIPT=self.native(script_file), QD_SETUP_LOG=self.native(log_file),
                   QD_SETUP_SHOTS=self.native(self.out), QD_SETUP_STEP_SECONDS="90")
        # A sign of life: the first step of the script done.
        started = (lambda _: os.path.exists(log_file) and os.path.getsize(log_file) > 0) \
            if self.retries_silent_start else None
        for attempt in range(1, START_ATTEMPTS + 1):
            try:
                result = self.start(program, arguments, env, started)
                output, code = result.stdout, result.returncode
                # Ended without a word and without a step of its script: Wine did not start the program (seen
                # on busy processors: exit code 255 at once, after Wine's services had outlived the program
                # before).
                if started is not None and code != 0 and not output.strip() and not started(0):
                    self.stop_programs()
                    if attempt < START_ATTEMPTS:
                        print(f"note   {name}: the program ended at once (exit code {code}) without output or a "
                              "step of its script: started once more", flush=True)
                        continue
            except subprocess.TimeoutExpired as e:
                output, code = str(e.output), "timed out"
            except SilentStart:
                # What hangs in the loader is ended either way, so that the test's next program starts afresh.
                output, code = "", "timed out"
                self.stop_programs()
                if attempt < START_ATTEMPTS:
                    print(f"note   {name}: the program reached no step of its script in {START_SECONDS} s: ended "
                          "and started once more", flush=True)
                    continue
            break
        lines = open(log_file).read().splitlines() if os.path.exists(log_file) else []
        if not check("script done" in lines and code == 0, f"{name}: the script ran to its end, the program "
                                                            f"ended with 0 (exit code {code})"):
            print("    log:\n      " + "\n      ".join(lines) + "\n    output:\n      " + output.strip().replace("\n", "\n      "))
        return lines


class Linux(System):
    def __init__(self, args, work):
        super().__init__(args, work)
        self.home = os.path.join(work, "home")
        self.shared = os.path.join(work, "shared")
        # A fresh system: the folders of the system path kinds (as on Windows the program folders, start
        # menus and desktops) and the registry's list of uninstall entries.
        local = os.path.join(self.home, ".local", "share")
        for folder in (os.path.join(work, "tmp"), os.path.join(self.home, ".config"), os.path.join(self.home, "Desktop"),
                       os.path.join(local, "applications"), os.path.join(self.shared, "applications"),
                       os.path.join(self.shared, "Orvendel"), *(os.path.join(self.user_data(), kind) for kind in (
                           "programfiles", "components", "desktop", "system"))):
            os.makedirs(folder)
        os.makedirs(os.path.join(self.user_data(), "Registry", "HKEY_LOCAL_MACHINE", *UNINSTALL_KEY.split("\\")[:-1]))

    def env(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        env.update(HOME=self.home, XDG_DATA_DIRS=self.shared, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   TMPDIR=os.path.join(self.work, "tmp"))
        return env

    def native(self, path):
        return path

    def host_path(self, path):
        return path.replace("\\", "/")

    def user_data(self):
        return os.path.join(self.home, ".local", "share", "Orvendel")

    def vst2_folder(self):
        return os.path.join(self.home, "VST2 Quindrel")

    def links_folder(self):
        return os.path.join(self.shared, "applications", "Quindrel")

    def start(self, program, arguments, env, started=None):
        return run([program] + arguments, env, cwd=self.work, started=started)

    def snapshot_roots(self):
        return [self.home, self.shared]

    def restart(self):
        pass

    def scheduled_removals(self):
        """The paths left to the system's next start: none here, where a running program's file goes at once."""
        return []

    def hold_server(self):
        pass

    def release_server(self):
        pass

    def registry_values(self, key):
        folder = os.path.join(self.user_data(), "Registry", "HKEY_LOCAL_MACHINE", *key.split("\\"))
        values_file = os.path.join(folder, "values.bin")
        if not os.path.isdir(folder):
            return None
        if not os.path.exists(values_file):
            return {}
        data = open(values_file, "rb").read()
        values, at = {}, 12
        count = struct.unpack_from("<I", data, 8)[0]
        for _ in range(count):
            units = struct.unpack_from("<I", data, at)[0]
            name = data[at + 4:at + 4 + 2 * units].decode("utf-16-le")
            at += 4 + 2 * units
            kind, size = struct.unpack_from("<II", data, at)
            raw = data[at + 8:at + 8 + size]
            at += 8 + size
            values[name.lower()] = raw.decode("utf-16-le").rstrip("\0") if kind == 1 else struct.unpack("<I", raw)[0]
        return values

    def render(self, module, vst3, output):
        # The plug-in keeps its own settings in a home of its own, away from what the test compares; its
        # leaks on unloading are not the installation's business.
        home = os.path.join(self.work, "render-home")
        os.makedirs(home, exist_ok=True)
        env = dict(self.env(), HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        command = [self.args.host] + (["--vst3"] if vst3 else []) + [module, output]
        return run(command, env)


class Wine(System):
    retries_silent_start = True

    def __init__(self, args, work):
        super().__init__(args, work)
        self.prefix = os.path.join(work, "prefix")
        os.makedirs(work)
        self.display = None
        self.xvfb = self.start_xvfb()
        self.shooter_stop = threading.Event()
        self.shooter = threading.Thread(target=self.take_pictures, daemon=True)
        self.shooter.start()
        try:
            result = run(["wine", "wineboot", "--init"], self.env(), timeout=600)
            run(["wineserver", "-w"], self.env(), timeout=600)
            if not os.path.exists(os.path.join(self.prefix, "system.reg")):
                fatal("Wine made no prefix:\n" + result.stdout)
        except BaseException:
            self.close()
            raise

    def start_xvfb(self):
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                fatal("Xvfb did not start")
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()
        return xvfb

    def close(self):
        run(["wineserver", "-k"], self.env())
        self.shooter_stop.set()
        self.xvfb.terminate()
        self.xvfb.wait()

    def take_pictures(self):
        """Takes the picture of every window the program asks for from the X server's screen."""
        while not self.shooter_stop.is_set():
            for name in sorted(os.listdir(self.out)) if os.path.isdir(self.out) else []:
                if not name.endswith(".ready"):
                    continue
                base = os.path.join(self.out, name[:-len(".ready")])
                fields = open(base + ".ready").read().split()
                x, y, width, height = (int(v) for v in fields[1:5])
                screen = base + "-screen.png"
                subprocess.run(["import", "-display", self.display, "-window", "root", screen], check=False)
                subprocess.run(["convert", screen, "-crop", f"{width}x{height}+{x}+{y}", "+repage", base + ".png"],
                               check=False)
                os.remove(screen)
                os.remove(base + ".ready")
                open(base + ".done", "w").close()
            time.sleep(0.1)

    def env(self):
        env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all", DISPLAY=self.display,
                   WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d")
        return env

    def native(self, path):
        return "Z:" + path.replace("/", "\\")

    def host_path(self, path):
        path = path.replace("\\", "/")
        if re.match("^[Cc]:/", path):
            return os.path.join(self.prefix, "drive_c", path[3:])
        if re.match("^[Zz]:/", path):
            return path[2:]
        fatal(f"no host path for {path}")

    def user_data(self):
        return os.path.join(self.prefix, "drive_c", "users", os.environ.get("USER", "root"), "AppData", "Roaming",
                            "Orvendel")

    def vst2_folder(self):
        return "C:\\VST2 Quindrel"

    def links_folder(self):
        return os.path.join(self.prefix, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
                            "Quindrel")

    def start(self, program, arguments, env, started=None):
        # The program's window needs the display; Wine's own processes end with the program's server.
        result = run(["wine", program] + arguments, env, started=started)
        if not self.held:
            wait_for_server(env)
        return result

    # Under Wine the system's next start is the next start of a Wine server: it does what a program left to
    # that start (Wine's wineboot), before the program it was started for runs.
    held = False

    def hold_server(self):
        """Keeps one Wine server for the programs started until release_server, as one session of the system.
        Meanwhile the registry file is not written: registry_values and snapshot would read an old one."""
        run(["wineserver", "-p"], self.env())
        self.held = True

    def release_server(self):
        """Ends the held server, which writes the registry file."""
        self.held = False
        end_server(self.env())

    def stop_programs(self):
        end_server(self.env())

    def snapshot_roots(self):
        return [os.path.join(self.prefix, "drive_c")]

    def restart(self):
        """The system's next start: removals left to it (the uninstaller's own file) are done."""
        run(["wine", "wineboot", "--restart"], self.env())
        wait_for_server(self.env())

    def scheduled_removals(self):
        """The paths (Windows form, lower case) the system deletes or renames at its next start: the session
        manager's "PendingFileRenameOperations", a list of NUL-separated paths in Wine's registry file."""
        wanted = "[system\\\\currentcontrolset\\\\control\\\\session manager]"
        inside, paths = False, []
        for line in open(os.path.join(self.prefix, "system.reg"), encoding="utf-8", errors="replace"):
            if line.startswith("["):
                inside = line.split("]")[0].lower() + "]" == wanted
                continue
            match = re.match(r'"PendingFileRenameOperations"=str\(7\):"(.*)"\s*$', line) if inside else None
            if match:
                text = match.group(1).replace("\\0", "\0").replace("\\\\", "\\")
                paths += [p.lower() for p in text.split("\0") if p]
        return paths

    def registry_values(self, key):
        """The values of a key below HKEY_LOCAL_MACHINE in Wine's registry file, None without the key."""
        wanted = "[" + key.lower().replace("\\", "\\\\") + "]"
        values, inside = None, False
        for line in open(os.path.join(self.prefix, "system.reg"), encoding="utf-8", errors="replace"):
            if line.startswith("["):
                inside = line.split("]")[0].lower() + "]" == wanted
                if inside:
                    values = {}
                continue
            if inside and line.startswith('"'):
                match = re.match(r'"((?:[^"\\]|\\.)*)"=(.*)', line.rstrip("\n"))
                if not match:
                    continue
                name, value = match.group(1).lower(), match.group(2)
                if value.startswith('"'):
                    values[name] = value[1:-1].replace("\\\\", "\\")
                elif value.startswith("dword:"):
                    values[name] = int(value[6:], 16)
        return values

    def registry_keys(self):
        """The keys of the machine's and the user's registry, but those Wine itself rewrites: at a start (the
        network adapters it finds), and when it first sets up the fonts of a program's width (the font lists:
        on busy processors the 32-bit one has been seen written only once the first program ran, after the
        prefix was made)."""
        keys = set()
        for reg in ("system.reg", "user.reg"):
            for line in open(os.path.join(self.prefix, reg), encoding="utf-8", errors="replace"):
                key = line.split("]")[0].lower()
                if not line.startswith("[") or "\\\\currentversion\\\\networkcards" in key:
                    continue
                if key.endswith("\\\\currentversion\\\\fonts"):
                    continue
                keys.add(reg + ":" + key)
        return keys

    def render(self, module, vst3, output):
        # In a prefix of its own, where the plug-in's own settings do not count among the test prefix's files:
        # the test prefix's files are reached through drive Z:.
        # A prefix shared with other tests (QD_WINEPREFIX) is theirs too: its server is neither waited for
        # (their programs keep it running) nor ended.
        shared = os.environ.get("QD_WINEPREFIX")
        env = dict(self.env(), WINEPREFIX=shared or os.path.join(self.work, "render-prefix"))
        command = ["wine", self.args.host] + (["--vst3"] if vst3 else []) + [module, self.native(output)]
        # A sign of life: qd-host's first line, which it writes once the plug-in is loaded. A start that hung in
        # Wine's loader is ended (the process is the one started) and the render started once more.
        for attempt in range(1, START_ATTEMPTS + 1):
            try:
                result = run(command, env, started=lambda size: size > 0)
            except SilentStart:
                result = subprocess.CompletedProcess(command, "timed out", "")
                if attempt < START_ATTEMPTS:
                    print(f"note   qd-host wrote nothing in {START_SECONDS} s: ended and started once more", flush=True)
                    continue
            except subprocess.TimeoutExpired:
                result = subprocess.CompletedProcess(command, "timed out", "")
            break
        if not shared:
            wait_for_server(env)
        return result


# ---- Checks -------------------------------------------------------------------------------------------------


def snapshot(system):
    """Every file and folder below the system's roots (with each file's digest), and the registry's keys."""
    listing = {}
    for top in system.snapshot_roots():
        for folder, folders, files in os.walk(top):
            for name in folders:
                listing[os.path.join(folder, name)] = "folder"
            for name in files:
                path = os.path.join(folder, name)
                if os.path.islink(path):
                    listing[path] = "link"
                    continue
                with open(path, "rb") as f:
                    listing[path] = hashlib.md5(f.read()).hexdigest()
    if isinstance(system, Wine):
        # Wine's own bookkeeping changes with every program it runs: the registry files are compared by
        # their keys.
        for reg in ("system.reg", "user.reg", "userdef.reg"):
            listing.pop(os.path.join(system.prefix, reg), None)
        for key in system.registry_keys():
            listing["registry " + key] = "key"
    return listing


def differences(before, after):
    return sorted(set(before) ^ set(after)) + sorted(p for p in before if p in after and before[p] != after[p])


def load_state(system, main_path):
    path = os.path.join(system.host_path(main_path), "setup.state")
    if not check(os.path.exists(path), f"setup.state lies in the main folder {main_path}"):
        return None
    return ET.parse(path).getroot()


def installed_files(system, state):
    """The host path of every file the state's enabled groups hold."""
    result = []
    for group in state.iter("files"):
        if group.get("enabled") == "1":
            result += group_files(system, group)
    return result


def group_files(system, group):
    """The host path of every file one group of the state holds."""
    result = []

    def walk(element, folder):
        for child in element:
            if child.tag == "dir":
                walk(child, os.path.join(folder, child.get("name")))
            elif child.tag == "file":
                result.append(os.path.join(folder, child.get("name")))

    walk(group, system.host_path(group.get("currentpath")))
    return result


def digests(paths):
    """Each path's digest, None for what is not a file."""
    result = {}
    for path in paths:
        if os.path.isfile(path):
            with open(path, "rb") as f:
                result[path] = hashlib.md5(f.read()).hexdigest()
        else:
            result[path] = None
    return result


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)


class SmallFileSystem:
    """A file system of a few bytes more than folder holds (tmpfs, in the test's own mount namespace) mounted
    over the folder with a copy of its files; unmounted, the folder's own files show again as they were."""

    def __init__(self, folder, room):
        self.folder = folder
        self.saved = tempfile.mkdtemp(prefix="qd-small-")
        copy = os.path.join(self.saved, "copy")
        shutil.copytree(folder, copy, symlinks=True)
        used = 0
        for top, folders, files in os.walk(folder):
            used += 4096 * (len(folders) + 1)
            used += sum((os.path.getsize(os.path.join(top, f)) + 4095) // 4096 * 4096 for f in files)
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={used + room},mode=755", "tmpfs", folder], check=True)
        shutil.copytree(copy, folder, symlinks=True, dirs_exist_ok=True)

    def close(self):
        subprocess.run(["umount", self.folder], check=True)
        shutil.rmtree(self.saved, ignore_errors=True)


def same_file(a, b):
    with open(a, "rb") as f, open(b, "rb") as g:
        return f.read() == g.read()


def check_install(system, args, state):
    main = state.get("mainpath")
    check(state.get("adminrights") == "1", "the state records the all-users installation")
    groups = {g.get("name"): g for g in state.iter("files")}
    vst2 = groups["VST2 plug-in"]
    check(vst2.get("enabled") == "1" and vst2.get("currentpath").replace("\\", "/").lower() ==
          system.vst2_folder().replace("\\", "/").lower(), f"the VST2 plug-in went to the typed folder "
          f"({vst2.get('currentpath')})")
    paths = {d.get("id"): d.get("path") for d in state.iter("directory")}
    check(paths.get("app") == main, "the main folder is the first directory's")
    for name, group in groups.items():
        check(group.get("enabled") == "1", f"the group {name} was installed")
    product = os.path.join(args.build, "product")
    module_name = "Quindrel.dll" if isinstance(system, Wine) else "Quindrel.so"
    vst2_folder = system.host_path(vst2.get("currentpath"))
    vst3_folder = system.host_path(groups["VST3 plug-in"].get("currentpath"))
    bundle = [os.path.join(vst3_folder, os.path.relpath(os.path.join(folder, name), product))
              for folder, _, names in os.walk(os.path.join(product, "Quindrel.vst3")) for name in names]
    expected = sorted([os.path.join(vst2_folder, module_name), os.path.join(vst2_folder, "nstyle.nrf"),
                       os.path.join(system.host_path(main), "Presets", "Demo.xml"),
                       os.path.join(system.user_data(), "NTexturedStyles", "Default (light).nrf"),
                       os.path.join(system.user_data(), "Quindrelpresets.xml")] + bundle)
    files = sorted(installed_files(system, state))
    check(files == expected, f"the state lists every file of the definition where its group was given ({files})")
    missing = [p for p in files if not os.path.isfile(p)]
    check(not missing, f"every file of the definition landed ({len(files)} files; missing: {missing})")

    check(same_file(os.path.join(vst2_folder, module_name), os.path.join(product, module_name)),
          "the installed VST2 module is the built one")
    check(same_file(os.path.join(vst2_folder, "nstyle.nrf"), os.path.join(product, "nstyle.nrf")),
          "the built-in style lies beside the VST2 module")
    for folder, _, names in os.walk(os.path.join(product, "Quindrel.vst3")):
        for name in names:
            built = os.path.join(folder, name)
            relative = os.path.relpath(built, product)
            check(same_file(os.path.join(vst3_folder, relative), built), f"the VST3 bundle holds {relative}")
    styles = os.path.join(system.user_data(), "NTexturedStyles", "Default (light).nrf")
    check(os.path.isfile(styles) and same_file(styles, os.path.join(product, "nstyle.nrf")),
          "the editor's style folder holds the built-in style under the default style's name")
    presets = ET.parse(os.path.join(system.user_data(), "Quindrelpresets.xml")).getroot()
    check([(d.get("Name"), p.get("name")) for d in presets.iter("Directory") for p in d.iter("preset")] ==
          [("Factory", "Demo")], "the factory preset file holds the demo preset in its folder")
    check(same_file(os.path.join(system.host_path(main), "Presets", "Demo.xml"), DEMO), "the demo preset lies in the program folder")

    stub = os.path.join(system.host_path(main), "setup" + ".exe")
    check(os.path.isfile(stub), "the program stub setup.exe lies in the main folder")
    values = system.registry_values(UNINSTALL_KEY)
    expected_stub = main.replace("/", "\\") + "\\setup.exe"
    check(values is not None and values.get("displayname") == "Quindrel" and
          values.get("uninstallstring", "").lower() == expected_stub.lower() and
          values.get("installlocation", "").lower() == main.replace("/", "\\").lower() and
          values.get("publisher") == "Orvendel" and values.get("nomodify") == 1,
          f"the uninstall entry names the installation ({values})")
    links = sorted(os.listdir(system.links_folder())) if os.path.isdir(system.links_folder()) else []
    check(links == ["Quindrel on the web.url", "Uninstall Quindrel.lnk", "Update Quindrel.lnk"],
          f"the start menu holds the links ({links})")

    # The installed plug-in against the built one, through both interfaces.
    for vst3, installed, built in ((False, os.path.join(vst2_folder, module_name), os.path.join(product, module_name)),
                                   (True, os.path.join(vst3_folder, "Quindrel.vst3"), os.path.join(product, "Quindrel.vst3"))):
        kind = "VST3" if vst3 else "VST2"
        renders = []
        for label, module in (("installed", installed), ("built", built)):
            output = os.path.join(system.work, f"render-{kind}-{label}.wav")
            host_module = system.native(module)
            result = system.render(host_module, vst3, output)
            check(result.returncode == 0 and os.path.isfile(output), f"qd-host renders through the {label} {kind} plug-in")
            if result.returncode != 0:
                print("    " + result.stdout.strip().replace("\n", "\n    "))
            renders.append(output)
        if all(os.path.isfile(r) for r in renders):
            check(same_file(*renders), f"the installed {kind} plug-in renders the same audio as the built one")


def presets_of(path):
    root = ET.parse(path).getroot()
    return sorted((d.get("Name"), p.get("name")) for d in root.iter("Directory") for p in d.findall("preset"))


def add_user_preset(path):
    """A preset of the user's own in a folder of its own, written as the plug-in writes its preset files."""
    root = ET.parse(path).getroot()
    folder = ET.SubElement(root, "Directory", {"Name": "User"})
    ET.SubElement(folder, "preset", {"name": "Mine", "BandCount": "2"})
    with open(path, "wb") as f:
        f.write(b'<?xml version="1.0" encoding="utf-8"?>\n' + ET.tostring(root, encoding="unicode").encode("utf-8"))


# ---- The test -------------------------------------------------------------------------------------------------


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--system", choices=("linux", "wine"), required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args(argv)
    args.build, args.work, args.out = (os.path.abspath(p) for p in (args.build, args.work, args.out))
    if os.environ.get("QD_SETUP_E2E_NAMESPACE") != "1":
        for folder in (args.work, args.out):
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
        os.environ["QD_SETUP_E2E_WORK"] = args.work
    enter_namespace(argv)

    payloads = Payloads(args, os.path.join(args.work, "payload"))
    system = (Linux if args.system == "linux" else Wine)(args, os.path.join(args.work, "system"))
    try:
        test(system, args, payloads)
    finally:
        if isinstance(system, Wine):
            system.close()
    for name in os.listdir(args.out):
        if name.endswith(".done"):
            os.remove(os.path.join(args.out, name))
    pictures = sorted(n for n in os.listdir(args.out) if n.endswith(".png"))
    print(f"pictures in {args.out}: {', '.join(pictures)}")
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


def test(system, args, payloads):
    # An old preset file of the maker's in the application-data folder, and a newer one of the same name in
    # the per-user folder: installing, updating and uninstalling leave both as they are.
    old_presets = os.path.join(os.path.dirname(system.user_data()), "nDemopresets.xml")
    new_presets = os.path.join(system.user_data(), "nDemopresets.xml")
    os.makedirs(system.user_data(), exist_ok=True)
    preset_files = {old_presets: b"<presets><preset name='old'/></presets>\n",
                    new_presets: b"<presets><preset name='old'/><preset name='newer'/></presets>\n"}
    for path, data in preset_files.items():
        write_bytes(path, data)

    def check_preset_files(after):
        kept = [os.path.isfile(p) and read_bytes(p) == data for p, data in preset_files.items()]
        check(all(kept), f"after {after} the old and the newer nDemopresets.xml are as they were ({kept})")

    before = snapshot(system)

    print("== install", flush=True)
    system.run_setup(payloads.installer, [], install_script(system.vst2_folder()), "install")
    values = system.registry_values(UNINSTALL_KEY) or {}
    main_path = values.get("installlocation", "").replace("\\", "/")
    state = load_state(system, main_path) if main_path else None
    if state is None:
        fatal("no installation to go on with")
    check_install(system, args, state)
    check_preset_files("the installation")
    installed = installed_files(system, state)
    main_folder = system.host_path(main_path)
    stub = os.path.join(main_folder, "setup.exe")
    if isinstance(system, Linux) and os.path.isfile(stub):
        # The program copies itself as a plain file, as on Windows, which has no execute permission.
        os.chmod(stub, 0o755)

    presets_file = os.path.join(system.user_data(), "Quindrelpresets.xml")
    add_user_preset(presets_file)
    state_file = os.path.join(main_folder, "setup.state")
    groups = {g.get("name"): g for g in state.iter("files")}
    vst2_folder = system.host_path(groups["VST2 plug-in"].get("currentpath"))
    vst3_folder = system.host_path(groups["VST3 plug-in"].get("currentpath"))
    stub_program = read_bytes(args.program)

    print("== an update without room for a file of a later group", flush=True)
    # The update changes the VST2 group's style first; its large file in the VST3 folder finds no room.
    listing = snapshot(system)
    small = SmallFileSystem(vst3_folder, BIG_SIZE // 4)
    try:
        server = UpdateServer(payloads.index, payloads.package)
        try:
            lines = system.run_setup(stub, ["update"], UPDATE_SCRIPT_PLAIN, "update-no-room")
        finally:
            server.close()
        changed = differences(listing, snapshot(system))
    finally:
        small.close()
    boxes = [line for line in lines if line.startswith("box ")]
    check(len(boxes) == 1 and "VST3" in boxes[0] and "successfuly" not in boxes[0],
          f"the update that finds no room ends with an error box naming a file of the VST3 folder ({boxes})")
    check(not changed, f"every installed file and setup.state are as before, and no temporary file is left "
                       f"({changed})")

    print("== updates the maker did not sign", flush=True)
    # A program the installation holds, which an update's "execute" may not start: it would leave a mark.
    started = os.path.join(system.work, "started-mark")
    planted = os.path.join(main_folder, "started" + (".bat" if isinstance(system, Wine) else ".sh"))
    with open(planted, "w") as f:
        if isinstance(system, Wine):
            f.write(f"@echo started > {system.native(started)}\r\n")
        else:
            f.write(f"#!/bin/sh\necho started > '{started}'\n")
    os.chmod(planted, 0o755)
    executing = payloads.index.replace(b' filename=', f' execute="{os.path.basename(planted)}" filename='.encode())
    not_signed = "What the update server sent is not signed by the maker."
    for name, server_args, script, text in (
            ("re-packed", ((payloads.index, payloads.repacked), dict(digests=[("index", payloads.index),
                                                                              (UPDATE_FILE, payloads.package)])),
             UPDATE_SCRIPT_PLAIN, not_signed),
            ("unsigned", ((payloads.index, payloads.package), dict(signature=None)), REFUSED_INDEX_SCRIPT, not_signed),
            ("wrongly signed", ((payloads.index, payloads.package), dict(signature="wrong")), REFUSED_INDEX_SCRIPT,
             not_signed),
            ("executing", ((executing, payloads.package), {}), UPDATE_SCRIPT_PLAIN,
             "The update starts a file it does not install.")):
        listing = snapshot(system)
        server = UpdateServer(*server_args[0], **server_args[1])
        try:
            lines = system.run_setup(stub, ["update"], script, "update-" + name.replace(" ", "-"))
        finally:
            server.close()
        boxes = [line for line in lines if line.startswith("box ")]
        check(boxes == ["box " + text], f"the {name} update is refused with {text!r} ({boxes})")
        changed = differences(listing, snapshot(system))
        check(not changed, f"the {name} update changed nothing ({changed})")
        check(not os.path.exists(started), f"the {name} update started nothing")
    os.remove(planted)

    print("== update", flush=True)
    server = UpdateServer(payloads.index, payloads.package)
    try:
        system.run_setup(stub, ["update"], UPDATE_SCRIPT, "update")
    finally:
        server.close()
    check(server.requests[:1] == ["/updates/quindrel/?op=getindex"] and
          f"/updates/quindrel/?op=getupdate&updatename={UPDATE_FILE}" in server.requests,
          f"the update manager asked the server for the index and the package ({server.requests})")
    state = load_state(system, main_path)
    check(state is not None and state.get("time") == UPDATE_TIME, "the state records the update's release time")
    check(os.path.isfile(os.path.join(main_folder, "Presets", "Demo 2.xml")), "the update's new file landed")
    check(os.path.isfile(os.path.join(vst3_folder, "Big.bin")) and
          read_bytes(os.path.join(vst3_folder, "Big.bin")) == read_bytes(os.path.join(payloads.folder, "big.bin")),
          "with room, the update's large file landed whole")
    check(read_bytes(os.path.join(vst2_folder, "nstyle.nrf")) == read_bytes(os.path.join(payloads.folder,
                                                                                         "nstyle-1.1.nrf")),
          "the update replaced the VST2 group's style")
    check(presets_of(presets_file) == [("Factory", "Demo"), ("Factory", "Demo 2"), ("User", "Mine")],
          f"the preset file holds the user's preset and the new factory preset ({presets_of(presets_file)})")
    check(os.path.isfile(presets_file + "backup"), "the user's preset file before the merge was kept as its backup")
    check_preset_files("the update")
    installed = installed_files(system, state) if state is not None else installed

    print("== an update of the first group alone", flush=True)
    others = [g for g in state.iter("files") if g.get("name") != "VST2 plug-in"] if state is not None else []
    other_files = [p for g in others if g.get("enabled") == "1" for p in group_files(system, g)]
    other_digests = digests(other_files)
    other_lists = [ET.tostring(g) for g in others]
    server = UpdateServer(payloads.one_group_index, {UPDATE_FILE: payloads.package, ONE_GROUP_FILE: payloads.one_group})
    try:
        lines = system.run_setup(stub, ["update"], UPDATE_SCRIPT_PLAIN, "update-one-group")
    finally:
        server.close()
    check(f"/updates/quindrel/?op=getupdate&updatename={ONE_GROUP_FILE}" in server.requests,
          f"the one-group update was fetched ({server.requests})")
    check("box Updates has been successfuly installed." in lines, "the one-group update reports success")
    state = load_state(system, main_path)
    check(state is not None and state.get("time") == ONE_GROUP_TIME, "the state records the one-group update")
    check(state is not None and [ET.tostring(g) for g in state.iter("files") if g.get("name") != "VST2 plug-in"] ==
          other_lists, "the state still lists the other groups' files as they were")
    changed = [p for p, d in digests(other_files).items() if d != other_digests[p]]
    check(bool(other_files) and not changed, f"the other groups' files are byte-identical ({changed})")

    print("== update-package installers", flush=True)
    # A marker stands in for setup.exe: what leaves the program as it was leaves the marker.
    marker = b"the installed setup.exe before the package\n"
    for name, installer, script, text in (
            ("exit", "later", PACKAGE_EXIT_SCRIPT, "Are you sure you want to close the application?"),
            ("refused", "installed", PACKAGE_INSTALL_SCRIPT, "This update is already installed.")):
        write_bytes(stub, marker)
        lines = system.run_setup(payloads.write_package_installer(installer), [], script, f"package-{name}")
        check(f"box {text}" in lines, f"the package installer left with {name}: {text!r}")
        check(read_bytes(stub) == marker, f"a package {name} leaves setup.exe byte-identical")
    if isinstance(system, Linux):
        # A main folder without room for the new stub: the copy fails and the old file stays whole.
        small = SmallFileSystem(main_folder, 64 << 10)
        try:
            names = sorted(os.listdir(main_folder))
            system.run_setup(payloads.write_package_installer("later"), [], PACKAGE_INSTALL_SCRIPT, "package-no-room")
            check(read_bytes(stub) == marker, "a stub that finds no room leaves setup.exe byte-identical")
            check(sorted(os.listdir(main_folder)) == names,
                  f"and no temporary file ({sorted(os.listdir(main_folder))})")
        finally:
            small.close()
    lines = system.run_setup(payloads.write_package_installer("later"), [], PACKAGE_INSTALL_SCRIPT, "package")
    check("box Updates has been successfuly installed." in lines, "the later package is installed")
    check(read_bytes(stub) == stub_program, "the installed package leaves its stub as setup.exe")
    if isinstance(system, Linux):
        os.chmod(stub, 0o755)
    state = load_state(system, main_path)
    installed = installed_files(system, state) if state is not None else installed

    print("== uninstall", flush=True)
    kept = {system.user_data(), presets_file, presets_file + "backup", main_folder, stub}
    lines = system.run_setup(stub, [], UNINSTALL_SCRIPT, "uninstall")
    check("box Uninstallation has been completed." in lines, "the uninstaller reports a complete removal")
    # No restart before the reinstallation: what a removal left to the next start would meet the new files.
    after = snapshot(system)
    left = [p for p in installed if os.path.exists(p) and not p.startswith(system.user_data())]
    check(not left, f"every installed file is gone ({left})")
    check(not os.path.exists(os.path.join(main_folder, "setup.state")), "setup.state is gone")
    check(os.path.isfile(stub) and read_bytes(stub) == stub_program,
          "the program stub stays in the main folder")
    check(system.registry_values(UNINSTALL_KEY) is None, "the uninstall entry is gone")
    check(not os.path.exists(system.links_folder()), "the links and their start-menu folder are gone")
    check(presets_of(presets_file) == [("Factory", "Demo"), ("Factory", "Demo 2"), ("User", "Mine")],
          "the user's preset file stays")
    check_preset_files("the removal")
    changed = [p for p in differences(before, after) if p not in kept]
    check(not changed, f"nothing else changed ({changed})")

    print("== reinstall into the same folder", flush=True)
    # With an installer whose payload starts with a large file: its check moves the total bar while it reads
    # that one file, not only after it.
    lines = system.run_setup(payloads.large_installer, [],
                             "watch TotalProgess Info\n" + install_script(system.vst2_folder(), shots=False),
                             "reinstall")
    checked = [int(line.split()[2]) for line in lines
               if line.startswith("watch TotalProgess ") and line.endswith(" Checking installer integrity...")]
    within = [v for v in checked if 0 < v < LARGE_SIZE]
    check(len(within) >= 2 and within == sorted(within),
          f"the payload check's bar rises while it reads the large file ({len(within)} values of {len(checked)} "
          f"below its {LARGE_SIZE} bytes)")
    # Nothing the removal left to the system's next start names the program the reinstallation wrote.
    stub_windows = (main_path.replace("/", "\\") + "\\setup.exe").lower()
    scheduled = [p for p in system.scheduled_removals() if p.endswith(stub_windows)]
    check(not scheduled, f"no removal at the next start names the reinstalled setup.exe ({scheduled})")
    system.restart()
    values = system.registry_values(UNINSTALL_KEY) or {}
    check(values.get("installlocation", "").replace("\\", "/").lower() == main_path.lower(),
          f"the reinstallation went to the same folder ({values.get('installlocation')})")
    check(os.path.isfile(stub) and read_bytes(stub) == stub_program,
          "after the reinstallation and a restart setup.exe exists and is the program stub")
    check(values.get("uninstallstring", "").lower() == (main_path.replace("/", "\\") + "\\setup.exe").lower(),
          f"the uninstall entry names it ({values.get('uninstallstring')})")
    if isinstance(system, Linux) and os.path.isfile(stub):
        os.chmod(stub, 0o755)
    # No server listening: the update manager says so in its own words.
    lines = system.run_setup(stub, ["update"], REFUSED_INDEX_SCRIPT, "update-no-server")
    boxes = [line for line in lines if line.startswith("box ")]
    check(len(boxes) == 1 and boxes[0].startswith("box Could not connect to the update server."),
          f"without a server the update manager tells it cannot connect ({boxes})")
    server = UpdateServer(update_index([]), {})
    try:
        lines = system.run_setup(stub, ["update"], NOTHING_OFFERED_SCRIPT, "reinstalled-update")
    finally:
        server.close()
    check("box No updates or packages are available at the moment." in lines,
          "the reinstalled update manager starts and asks the server")
    state = load_state(system, main_path)
    installed = installed_files(system, state) if state is not None else installed
    # A removal and a reinstallation without the system's start between them (under Wine, while one Wine
    # server serves both: a new one does what the last left to the next start). Nothing left to that start
    # may name the setup.exe the reinstallation wrote: after it, setup.exe is still there.
    system.hold_server()
    try:
        lines = system.run_setup(stub, [], UNINSTALL_SCRIPT.replace("shot 08-uninstaller\n", ""),
                                 "reinstalled-uninstall")
        check("box Uninstallation has been completed." in lines, "the reinstalled uninstaller starts and removes it")
        system.run_setup(payloads.installer, [], install_script(system.vst2_folder(), shots=False), "reinstall-again")
    finally:
        system.release_server()
    scheduled = [p for p in system.scheduled_removals() if p.endswith(stub_windows)]
    check(not scheduled, f"no removal at the next start names the setup.exe reinstalled at once ({scheduled})")
    system.restart()
    check(os.path.isfile(stub) and read_bytes(stub) == stub_program,
          "after a removal, a reinstallation at once and a restart, setup.exe exists and is the program stub")
    if isinstance(system, Linux) and os.path.isfile(stub):
        os.chmod(stub, 0o755)
    state = load_state(system, main_path)
    installed += installed_files(system, state) if state is not None else []
    lines = system.run_setup(stub, [], UNINSTALL_SCRIPT.replace("shot 08-uninstaller\n", ""), "last-uninstall")
    check("box Uninstallation has been completed." in lines, "the uninstaller then starts and removes it")
    system.restart()
    after = snapshot(system)
    left = [p for p in installed if os.path.exists(p) and not p.startswith(system.user_data())]
    check(not left, f"every reinstalled file is gone ({left})")
    changed = [p for p in differences(before, after) if p not in kept]
    check(not changed, f"nothing else changed after the second removal ({changed})")

    print("== damaged payloads", flush=True)
    for name in ("cut", "index", "entry", "name"):
        program = payloads.write_damaged(name)
        wizard = name in ("entry", "name")
        script = REFUSED_SCRIPT.format(shot="shot 09-error\n" if name == "entry" else "") if wizard else CORRUPT_SCRIPT
        lines = system.run_setup(program, [], script, f"damaged-{name}")
        boxes = [line for line in lines if line.startswith("box ")]
        expected = ("The installer names a file outside the installation's folders." if name == "name" else
                    "The installer is corrupt, please download it again.")
        check(boxes[:1] == ["box " + expected], f"the {name} payload is refused with {expected!r} ({boxes})")
        if wizard:
            check("page onerror" in lines, f"the {name} payload ends on the error page")
        changed = differences(after, snapshot(system))
        check(not changed, f"the {name} payload installed nothing ({changed})")

    print("== download", flush=True)
    # A mirror that serves a re-packed setup.dat whose MD5 values the index names, beside a list the maker
    # signed: the downloader refuses it, keeps nothing of it and starts nothing.
    not_signed = "What the update server sent is not signed by the maker."
    genuine = payloads.download_files
    for name, files, script, text in (
            ("re-packed", dict(genuine, **{"setup.dat": payloads.repacked_setup_dat}), DOWNLOAD_REFUSED_SCRIPT,
             not_signed),
            ("genuine", genuine, DOWNLOAD_SCRIPT,
             "The software has successfuly been downloaded. Do you want to run the installer now?")):
        program = payloads.write_downloader(name)
        folder = os.path.splitext(program)[0]
        mirror = DownloadMirror(files, genuine)
        try:
            lines = system.run_setup(program, [], script, "download-" + name)
        finally:
            mirror.close()
        boxes = [line for line in lines if line.startswith("box ")]
        check(boxes == ["box " + text], f"the {name} download ends with {text!r} ({boxes})")
        if name == "re-packed":
            check(not os.path.exists(os.path.join(folder, "setup.dat")), "the re-packed setup.dat is not kept")
        else:
            check(all(os.path.isfile(os.path.join(folder, n)) and read_bytes(os.path.join(folder, n)) == data
                      for n, data in genuine.items()), "the genuine download lands whole")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
