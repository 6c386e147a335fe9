#!/usr/bin/python3
"""Checks the newest draft a mail program saved: the message Quiltora hands over.

usage: check-draft.py STORE [--name REGEX] [--quality Q] [--to ADDRESS]

STORE is an mbox file (Thunderbird) or a folder of one-message files (Evolution's maildir, Claws
Mail's MH folder). Prints one line saying what is wrong, or "ok" and the attachment's name; the
exit status is 0 only when the draft is right, 2 when there is no draft at all.
"""
import argparse
import email
import email.policy
import html
import io
import mailbox
import os
import re
import sys

from PIL import Image

SUBJECT = "(添付画像あり)"

# The luminance table of the JPEG standard's example, natural order, as libjpeg scales it.
LUMINANCE = [
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
]
ZIGZAG = [
    0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
]


def scaled_luminance(quality):
    scale = 5000 // quality if quality < 50 else 200 - 2 * quality
    return [min(max((v * scale + 50) // 100, 1), 255) for v in LUMINANCE]


def quant_tables(data):
    """Table id -> 64 entries in natural order, read from the DQT segments."""
    tables, pos = {}, 2
    while pos + 4 <= len(data) and data[pos] == 0xFF:
        marker, length = data[pos + 1], int.from_bytes(data[pos + 2:pos + 4], "big")
        if marker == 0xDA:  # the scan: no tables after it matter
            break
        if marker == 0xDB:
            seg, i = data[pos + 4:pos + 2 + length], 0
            while i < len(seg):
                precision, ident = seg[i] >> 4, seg[i] & 15
                size = 2 if precision else 1
                raw = [int.from_bytes(seg[i + 1 + k * size:i + 1 + (k + 1) * size], "big") for k in range(64)]
                natural = [0] * 64
                for k, v in enumerate(raw):
                    natural[ZIGZAG[k]] = v
                tables[ident] = natural
                i += 1 + 64 * size
        pos += 2 + length
    return tables


def newest_message(store):
    if os.path.isfile(store):
        messages = list(mailbox.mbox(store, create=False))
        if not messages:
            return None, "no draft in " + store
        return email.message_from_bytes(messages[-1].as_bytes(), policy=email.policy.default), None
    files = []
    for folder, dirs, names in os.walk(store):
        dirs[:] = [d for d in dirs if not d.startswith(".") or d in (".Drafts",)]
        for name in names:
            path = os.path.join(folder, name)
            # MH messages are numbered; maildir messages live in cur/ and new/
            if re.fullmatch(r"\d+", name) or os.path.basename(folder) in ("cur", "new"):
                files.append(path)
    if not files:
        return None, "no draft in " + store
    newest = max(files, key=os.path.getmtime)
    with open(newest, "rb") as f:
        return email.message_from_binary_file(f, policy=email.policy.default), None


def visible_text(part):
    text = part.get_content()
    if part.get_content_type() == "text/html":
        text = re.sub(r"(?is)<(head|style|script)\b.*?</\1>", "", text)
        text = html.unescape(re.sub(r"(?s)<[^>]*>", "", text))
    return text.replace("\u00a0", " ").strip()


def check(message, name_pattern, quality, expected_to=""):
    subject = str(message.get("Subject", ""))
    if subject != SUBJECT:
        return f"subject {subject!r}"
    to = str(message.get("To", "") or "").strip()
    if to != expected_to:
        return f"To {to!r}"
    attachments, texts = [], []
    for part in message.walk():
        if part.is_multipart():
            continue
        if part.get_filename() or part.get_content_disposition() == "attachment":
            attachments.append(part)
        elif part.get_content_maintype() == "text":
            texts.append(visible_text(part))
        else:
            return f"unexpected part {part.get_content_type()}"
    body = "".join(texts)
    if body:
        return f"body {body[:40]!r}"
    if len(attachments) != 1:
        return f"{len(attachments)} attachments"
    part = attachments[0]
    name = part.get_filename() or ""
    if not re.fullmatch(name_pattern, name):
        return f"attachment named {name!r}"
    data = part.get_payload(decode=True) or b""
    try:
        picture = Image.open(io.BytesIO(data))
        picture.load()
    except Exception as error:  # anything the decoder refuses
        return f"attachment {name} does not decode as a picture ({len(data)} bytes): {error}"
    if picture.format != "JPEG" or picture.size != (640, 480):
        return f"attachment {name} is {picture.format} {picture.size[0]}x{picture.size[1]}"
    if quality and quant_tables(data).get(0) != scaled_luminance(quality):
        return f"attachment {name}: luminance table is not quality {quality}'s"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("store")
    parser.add_argument("--name", default=r"\d{12}\.jpg")
    parser.add_argument("--quality", type=int, default=80)
    parser.add_argument("--to", default="", help="the To the draft must have (a terminal program asks for one)")
    args = parser.parse_args()
    message, problem = newest_message(args.store)
    if message is None:
        print(problem)
        return 2
    problem = check(message, args.name, args.quality, args.to)
    if problem:
        print(problem)
        return 1
    attachment = next(p for p in message.walk() if p.get_filename())
    print("ok", attachment.get_filename())
    return 0


if __name__ == "__main__":
    sys.exit(main())
