#!/usr/bin/python3
"""The Kubernetes Indexed Job of docs/scale-out.md, checked where no cluster runs: the manifest
parses as YAML and is an Indexed Job whose slices cover the job, its command line is the one
the page explains, and the real vellumix-batch accepts that command line for every index.

usage: k8s_manifest.py DOC VELLUMIX_BATCH
"""

import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

import yaml

DOC = None
BATCH = None
INDEX = "{index}"
WRITE_PROJECT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "write-project.sh")


def fenced_block(text, info):
    """The lines of the fenced block whose info string is exactly `info`."""
    match = re.search(r"^```" + re.escape(info) + r"\n(.*?)^```$", text, re.M | re.S)
    if not match:
        raise AssertionError("no ```%s block in %s" % (info, DOC))
    return match.group(1)


def option(args, name):
    values = [a.split("=", 1)[1] for a in args if a.startswith(name + "=")]
    if len(values) != 1:
        raise AssertionError("%s is given %d times in %s" % (name, len(values), args))
    return values[0]


def write_photo(path, width, height):
    """A binary PPM: the smallest real photo the program reads, made without any tool."""
    pixels = b"".join(bytes((x * 7 % 256, y * 5 % 256, 128)) for y in range(height)
                      for x in range(width))
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + pixels)


class KubernetesManifest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(DOC, encoding="utf-8") as f:
            text = f.read()
        cls.manifest = yaml.safe_load(fenced_block(text, "yaml vellumix-job.yaml"))
        explained = fenced_block(text, "sh pod-command").replace("\\\n", " ")
        cls.explained = [
            a.replace("$JOB_COMPLETION_INDEX", INDEX) for a in shlex.split(explained, posix=True)
        ]
        cls.job = cls.manifest["spec"]
        cls.pod = cls.job["template"]["spec"]
        (cls.container,) = cls.pod["containers"]
        cls.command = [
            a.replace("$(JOB_COMPLETION_INDEX)", INDEX)
            for a in cls.container["command"] + cls.container["args"]
        ]

    def test_is_an_indexed_job(self):
        self.assertEqual(self.manifest["apiVersion"], "batch/v1")
        self.assertEqual(self.manifest["kind"], "Job")
        self.assertEqual(self.job["completionMode"], "Indexed")
        self.assertLessEqual(self.job["parallelism"], self.job["completions"])
        # A per-index retry limit needs pods that are not restarted in place.
        self.assertEqual(self.pod["restartPolicy"], "Never")

    def test_command_line_is_the_explained_one(self):
        self.assertEqual(self.command, self.explained)

    def test_slices_cover_the_job(self):
        args = self.command[1:]
        self.assertEqual(option(args, "--shard-index-from"), "JOB_COMPLETION_INDEX")
        self.assertEqual(option(args, "--shard"), "/%d" % self.job["completions"])
        self.assertIn(INDEX, option(args, "--report"), "every slice needs its own report")
        self.assertEqual(option(args, "--on-exists"), "replace")
        self.assertEqual(option(args, "--jobs"),
                         str(self.container["resources"]["requests"]["cpu"]))

    def test_paths_are_on_the_shared_volume(self):
        (mount,) = self.container["volumeMounts"]
        (volume,) = self.pod["volumes"]
        self.assertEqual(mount["name"], volume["name"])
        self.assertIn("persistentVolumeClaim", volume)
        folder = mount["mountPath"].rstrip("/") + "/"
        self.assertTrue(self.command[-1].startswith(folder), self.command[-1])
        self.assertTrue(option(self.command[1:], "--report").startswith(folder))

    def test_real_program_accepts_it_for_every_index(self):
        # The manifest's options on a real project, as --plan: nothing is written anywhere.
        with tempfile.TemporaryDirectory() as tmp:
            photos = []
            for n in range(3):
                photos.append(os.path.join(tmp, "p%d.ppm" % n))
                write_photo(photos[-1], 8 + n, 6)
            project = os.path.join(tmp, "job.vlmx")
            with open(project, "w", encoding="utf-8") as f:
                subprocess.run([WRITE_PROJECT, os.path.join(tmp, "out"), "[OriginalName]"] +
                               photos, stdout=f, check=True)
            self.assertEqual(self.command[0], "vellumix-batch")
            planned = []
            for index in range(self.job["completions"]):
                args = [a.replace(INDEX, str(index)) for a in self.command[1:-1]]
                env = dict(os.environ, JOB_COMPLETION_INDEX=str(index))
                run = subprocess.run([BATCH, "--plan"] + args + [project], env=env,
                                     capture_output=True, text=True, timeout=120)
                self.assertEqual(run.returncode, 0, "index %d: %s" % (index, run.stderr))
                planned += [line.split("\t")[2] for line in run.stdout.splitlines()
                            if line.count("\t") >= 2]
            self.assertEqual(sorted(planned),
                             sorted(os.path.join(tmp, "out", "p%d.jpg" % n) for n in range(3)))
            self.assertFalse(os.path.exists(os.path.join(tmp, "out")))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    DOC, BATCH = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
