"""An independent reader of data files for the tests: the header's field
lines give each field's name, type and width; records are lines of at most 78
characters, each ended by "!" (the last by "?" when the record is deleted) and
CR LF. Returns the undeleted records as dicts of stripped texts."""


def read_rec(path):
    data = open(path, "rb").read().decode("cp1252")
    lines = data.split("\r\n")
    count = int(lines[0].split()[0])
    fields = []
    for line in lines[1 : 1 + count]:
        parts = line[11:].split()
        ftype, width = int(parts[5]), int(parts[6])
        if ftype == 0 and width == 0:
            continue  # a question text without a field
        fields.append((line[1:11].strip(), ftype, width))
    total = sum(w for _, _, w in fields)
    nlines = (total - 1) // 78 + 1
    body = lines[1 + count :]
    records = []
    for i in range(0, len(body) - nlines + 1, nlines):
        chunk = body[i : i + nlines]
        if any(not c for c in chunk):
            break
        deleted = chunk[-1].endswith("?")
        text = "".join(c[:-1] for c in chunk)
        if deleted:
            continue
        rec, at = {}, 0
        for name, _, width in fields:
            rec[name] = text[at : at + width].strip()
            at += width
        records.append(rec)
    return fields, records
