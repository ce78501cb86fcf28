#!/usr/bin/python3
"""Makes StationXML inventories for the benchmark of zephran-check: the channel
epochs of the real StationXML files (tests/data/real/stationxml) repeated under varied station, location
and channel codes until the file reaches the size asked for.

  make_inventory.py STATIONXML_DIR OUT.xml MEGABYTES
  make_inventory.py STATIONXML_DIR OUT_DIR MEGABYTES --files N
      (N files of MEGABYTES / N each, for the speed-up over files)
"""
import os
import re
import sys

SOURCES = ["IU_ANMO_BH.xml", "AU.MEEK.xml", "DK.BSD..BHZ.xml", "G_CAN__LHZ.xml",
           "IU_ULN_00_LH1.xml", "TM.SKLT.__.BHZ_faulty_response.xml",
           "hydrophone_response_PA.xml", "IRIS_single_channel_with_response.xml"]
CHANNEL = re.compile(r"<Channel\b.*?</Channel>", re.S)
CODE = re.compile(r'(<Channel\b[^>]*?\bcode=")([^"]*)(")')
LOCATION = re.compile(r'(<Channel\b[^>]*?\blocationCode=")([^"]*)(")')
HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
        '<FDSNStationXML xmlns="http://www.fdsn.org/xml/station/1" schemaVersion="1.1">\n'
        ' <Source>benchmark inventory</Source>\n <Created>2026-01-01T00:00:00</Created>\n'
        ' <Network code="ZZ" startDate="2000-01-01T00:00:00">\n')
TAIL = " </Network>\n</FDSNStationXML>\n"


def channel_blocks(folder):
    blocks = []
    for name in SOURCES:
        with open(os.path.join(folder, name), encoding="latin-1") as f:
            blocks += CHANNEL.findall(f.read())
    return blocks


def station(number, blocks, n):
    """One station with each source channel under a code of its own."""
    out = [f'  <Station code="S{number:05d}" startDate="2000-01-01T00:00:00">\n'
           '   <Latitude>0</Latitude><Longitude>0</Longitude><Elevation>0</Elevation>\n'
           '   <Site><Name>benchmark</Name></Site>\n']
    for i, block in enumerate(blocks):
        block = CODE.sub(lambda m: m.group(1) + f"C{(n + i) % 100:02d}" + m.group(3), block, count=1)
        block = LOCATION.sub(lambda m: m.group(1) + f"{i % 100:02d}" + m.group(3), block, count=1)
        out.append("   " + block + "\n")
    out.append("  </Station>\n")
    return "".join(out)


def write_inventory(path, blocks, size, first_station=0):
    written = 0
    number = first_station
    with open(path, "w", encoding="latin-1") as f:
        f.write(HEAD)
        while written < size:
            text = station(number, blocks, number)
            f.write(text)
            written += len(text)
            number += 1
        f.write(TAIL)
    return number


def main():
    folder, out, megabytes = sys.argv[1], sys.argv[2], float(sys.argv[3])
    blocks = channel_blocks(folder)
    size = int(megabytes * 1024 * 1024)
    if "--files" in sys.argv:
        n = int(sys.argv[sys.argv.index("--files") + 1])
        os.makedirs(out, exist_ok=True)
        first = 0
        for i in range(n):
            first = write_inventory(os.path.join(out, f"part{i:03d}.xml"), blocks, size // n, first)
    else:
        write_inventory(out, blocks, size)


if __name__ == "__main__":
    main()
