"""Writes the cascade the browser's module carries: the same cascade in fewer bytes.

The detector reads every real number of a cascade as a float, through a double. Each number is
written with the fewest digits that read back to the same float that way, so the detector gets
the same cascade bit for bit; comments and the space between elements go.

    compact_cascade.py SOURCE.xml OUT.xml
"""
import re
import struct
import sys

NUMBER = re.compile(r'[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?')


def as_read(text):
    """The float the detector gets from a number's text (a double, then a float)."""
    return struct.unpack('<f', struct.pack('<f', float(text)))[0]


def shortest(text):
    value = as_read(text)
    for digits in range(1, 18):
        candidate = '%.*g' % (digits, value)
        if as_read(candidate) == value:
            # A real stays a real: without a point or an exponent it would read as an integer.
            if not re.search(r'[.eE]', candidate):
                candidate += '.'
            return candidate
    raise ValueError(text)


def compact_numbers(content):
    def one(match):
        text = match.group(0)
        return shortest(text) if is_real(text) else text

    return NUMBER.sub(one, content)


def compact(xml):
    xml = re.sub(r'<!--.*?-->', '', xml, flags=re.S)
    declaration, _, body = xml.partition('?>')
    # Only the text between tags holds numbers; names and attributes stay as they are.
    body = re.sub(r'>([^<]*)<', lambda m: '>' + compact_numbers(' '.join(m.group(1).split())) + '<',
                  body.strip())
    return declaration + '?>\n' + body + '\n'


def is_real(token):
    return NUMBER.fullmatch(token) and re.search(r'[.eE]', token)


def tokens(xml):
    texts = re.findall(r'>([^<]*)<', re.sub(r'<!--.*?-->', '', xml, flags=re.S))
    return [token for text in texts for token in text.split()]


def main(source, out):
    with open(source, encoding='utf-8') as f:
        xml = f.read()
    small = compact(xml)
    before, after = tokens(xml), tokens(small)
    same = len(before) == len(after) and all(
        as_read(a) == as_read(b) if is_real(a) else a == b for a, b in zip(before, after))
    if not same:
        sys.exit('compact_cascade.py: the compacted cascade would read differently')
    with open(out, 'w', encoding='utf-8') as f:
        f.write(small)


if __name__ == '__main__':
    main(*sys.argv[1:])
