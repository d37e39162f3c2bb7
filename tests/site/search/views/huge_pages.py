#!/usr/bin/env python3
"""Writes pages whose every hit on "séquence" is huge: a title, an excerpt word and many
sections far beyond what a real page of the site holds."""
import os
import sys

out, pages, size, sections = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
os.makedirs(out, exist_ok=True)
for n in range(pages):
    parts = [f'<!doctype html><html lang="fr"><head><meta charset="utf-8"></head><body><main>',
             f'<h1>séquence {n} {"t" * size}</h1>',
             f'<p>séquence {"e" * size} fin</p>']
    for s in range(sections):
        parts.append(f'<h2 id="s{s}">séquence {s} {"h" * (size // 50)}</h2>')
        parts.append(f'<p>séquence {"p" * (size // 50)}</p>')
    parts.append('</main></body></html>')
    with open(os.path.join(out, f"huge{n:02}.php"), "w", encoding="utf-8") as f:
        f.write("\n".join(parts))
