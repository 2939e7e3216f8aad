"""The data items of an SD record, shared by the peer-reading benches."""


def items(block):
    """Data items of one record: label -> value lines joined by newlines (a
    value ends at a blank line or at "$$$$"; trailing blanks are dropped)."""
    lines = block.split("\n")
    out, k = {}, 0
    while k < len(lines):
        line = lines[k]
        k += 1
        if not line.startswith(">") or "<" not in line:
            continue
        label = line[line.index("<") + 1:].split(">")[0]
        value = []
        while k < len(lines) and lines[k].strip() and lines[k].rstrip() != "$$$$":
            value.append(lines[k].rstrip())
            k += 1
        out[label] = "\n".join(value)
    return out
