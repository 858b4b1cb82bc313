"""Fixtures of the vorn module's tests: the build's vorn-cli, run as the
tests' reference, and the folders of the sources."""

import json
import os
import pathlib
import subprocess

import pytest

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]


def _build_dir():
    build = os.environ.get("VORN_BUILD_DIR")
    if not build:
        raise RuntimeError("VORN_BUILD_DIR must name the build folder (tests/python/run_pytest.sh sets it)")
    return pathlib.Path(build)


def child_environment():
    """The environment of the programs the tests start: without the
    interpreter's preloaded sanitizer runtime, with the sanitizer options
    the test run was given."""
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)
    if "VORN_CHILD_ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] = env["VORN_CHILD_ASAN_OPTIONS"]
    env.pop("VORN_THREADS", None)
    return env


class Cli:
    """The build's vorn-cli."""

    def __init__(self, path):
        self.path = path

    def run(self, *args, check=True, env=None):
        result = subprocess.run(
            [str(self.path), *map(str, args)],
            capture_output=True,
            text=True,
            env=env or child_environment(),
            timeout=300,
        )
        if check and result.returncode != 0:
            raise AssertionError(f"vorn-cli {' '.join(map(str, args))} exited {result.returncode}: {result.stderr}")
        return result

    def json(self, *args):
        return json.loads(self.run(*args, "--json").stdout)

    def error(self, *args, env=None):
        """The one line vorn-cli prints on standard error for bad input,
        without its "vorn-cli: " prefix."""
        result = self.run(*args, check=False, env=env)
        assert result.returncode == 2, (args, result.returncode, result.stderr)
        line = result.stderr.strip().splitlines()[-1]
        assert line.startswith("vorn-cli: "), line
        return line[len("vorn-cli: "):]


@pytest.fixture(scope="session")
def cli():
    path = _build_dir() / "cli" / "vorn-cli"
    assert path.is_file(), f"{path} is missing: build vorn-cli first"
    return Cli(path)


def lengths_option(lengths):
    return "--lengths=" + ",".join(str(int(x)) for x in lengths)
