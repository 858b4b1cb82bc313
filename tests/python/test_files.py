"""vorn.load and vorn.save: loop files as the editor and vorn-cli read and
write them; failures as OSError with the errno and the path, the old file
kept."""

import errno
import os
import stat

import pytest

import vorn
from conftest import SOURCE_DIR, lengths_option
from loops import LOOPS

FIXTURES = SOURCE_DIR / "tests" / "fixtures"


@pytest.mark.parametrize(
    "lengths, data",
    [
        ([2, 1, -1, 1, -1, -2], bytes([0x02, 0x01, 0x81, 0x01, 0x81, 0x82])),
        ([1, 1, -1, -1], bytes([0x01, 0x01, 0x81, 0x81])),
        # A length of 0 is a segment of length 1, as in the editor.
        ([127, -127, 0, 5], bytes([0x7F, 0xFF, 0x01, 0x05])),
    ],
)
def test_lengths_are_saved_one_byte_each_as_given(tmp_path, cli, lengths, data):
    path = tmp_path / "loop.qv"
    vorn.save(path, lengths)
    assert path.read_bytes() == data
    cli.run("write", lengths_option(lengths), "-o", tmp_path / "cli.qv")
    assert (tmp_path / "cli.qv").read_bytes() == data


@pytest.mark.parametrize("name", sorted(LOOPS))
def test_save_then_load_gives_the_loop_back(tmp_path, name):
    loop = vorn.Loop(LOOPS[name])
    path = tmp_path / "loop.qv"
    vorn.save(str(path), loop)
    loaded = vorn.load(path)
    # The file holds the closing segments too, as the editor saves them;
    # loaded, they are ordinary segments and the chain needs no closing.
    assert loaded.lengths.tolist() == loop.lengths.tolist()
    assert loaded.closing.tolist() == []
    assert loaded.valid == loop.valid and loaded.closed == loop.closed
    assert loaded.points.tolist() == loop.points.tolist()
    assert vorn.squares(loaded).tolist() == vorn.squares(loop).tolist()


@pytest.mark.parametrize("fixture", ["unit_square.qv", "worked_six.qv", "special_bytes.qv"])
def test_load_is_what_vorn_cli_reads(cli, fixture):
    info = cli.json("info", FIXTURES / fixture)
    loop = vorn.load(FIXTURES / fixture)
    assert loop.lengths.tolist() == info["lengths"]
    assert loop.valid == info["valid"]
    assert loop.hits.tolist() == info["hits"]
    assert len(loop.points) == info["points"]


def test_paths_as_str_bytes_and_pathlike(tmp_path):
    for path in (str(tmp_path / "a.qv"), os.fsencode(tmp_path / "b.qv"), tmp_path / "c.qv"):
        vorn.save(path, [3, 3, -3, -3])
        assert vorn.load(path).lengths.tolist() == [3, 3, -3, -3]


def test_a_length_a_byte_cannot_hold_keeps_the_old_file(tmp_path):
    path = tmp_path / "loop.qv"
    path.write_bytes(b"\x01\x01\x81\x81")
    with pytest.raises(ValueError) as caught:
        vorn.save(path, [200, 1, -200, -1])
    assert "segment 0 has the length 200, a file holds -127 to 127" in str(caught.value)
    assert path.read_bytes() == b"\x01\x01\x81\x81"
    assert sorted(os.listdir(tmp_path)) == ["loop.qv"]


def test_a_read_only_file_is_refused_and_kept(tmp_path):
    path = tmp_path / "loop.qv"
    path.write_bytes(b"\x02\x02\x82\x82")
    path.chmod(stat.S_IRUSR | stat.S_IRGRP)
    try:
        with pytest.raises(PermissionError) as caught:
            vorn.save(path, [1, 1, -1, -1])
        assert caught.value.errno == errno.EACCES
        assert caught.value.filename == path
        assert path.read_bytes() == b"\x02\x02\x82\x82"
        assert sorted(os.listdir(tmp_path)) == ["loop.qv"]
    finally:
        path.chmod(stat.S_IRUSR | stat.S_IWUSR)


def test_a_missing_folder(tmp_path):
    path = tmp_path / "nowhere" / "loop.qv"
    with pytest.raises(FileNotFoundError) as caught:
        vorn.save(path, [1, 1, -1, -1])
    assert caught.value.errno == errno.ENOENT
    assert caught.value.filename == path
    with pytest.raises(FileNotFoundError) as missing:
        vorn.load(path)
    assert missing.value.errno == errno.ENOENT and missing.value.filename == path


def test_a_missing_file(tmp_path):
    path = str(tmp_path / "none.qv")
    with pytest.raises(FileNotFoundError) as caught:
        vorn.load(path)
    assert caught.value.errno == errno.ENOENT
    assert caught.value.filename == path


def test_a_folder_is_no_loop_file(tmp_path):
    with pytest.raises(PermissionError) as caught:
        vorn.load(tmp_path)
    assert caught.value.filename == tmp_path
    with pytest.raises(OSError):
        vorn.save(tmp_path, [1, 1, -1, -1])
    assert tmp_path.is_dir()


def test_an_empty_file(tmp_path):
    path = tmp_path / "empty.qv"
    path.write_bytes(b"")
    with pytest.raises(ValueError, match="empty"):
        vorn.load(path)


def test_a_path_too_long_and_a_nul(tmp_path):
    long_path = tmp_path / ("x" * 300 + ".qv")
    with pytest.raises(OSError) as caught:
        vorn.save(long_path, [1, 1, -1, -1])
    assert caught.value.errno == errno.ENAMETOOLONG
    with pytest.raises(OSError) as loading:
        vorn.load(long_path)
    assert loading.value.errno == errno.ENAMETOOLONG
    with pytest.raises(ValueError):
        vorn.save(str(tmp_path / "a\0b.qv"), [1, 1, -1, -1])


def test_save_through_a_link_writes_its_target(tmp_path):
    target = tmp_path / "target.qv"
    target.write_bytes(b"\x01\x01\x81\x81")
    link = tmp_path / "link.qv"
    link.symlink_to(target)
    vorn.save(link, [2, 2, -2, -2])
    assert link.is_symlink()
    assert target.read_bytes() == b"\x02\x02\x82\x82"


def test_files_too_big_are_refused_before_they_are_read(tmp_path):
    # vorn-cli's bound: 16 MiB, a segment a byte. The file is sparse.
    huge = tmp_path / "huge.qv"
    with open(huge, "wb") as f:
        f.truncate((16 << 20) + 1)
    with pytest.raises(ValueError, match="more than the 16777216 segments"):
        vorn.load(huge)
    # Bytes whose lengths add up to more lattice points than a loop may have.
    long = tmp_path / "long.qv"
    long.write_bytes(b"\x7f" * 300_000)
    with pytest.raises(ValueError, match="more than 33554432 lattice points"):
        vorn.load(long)
