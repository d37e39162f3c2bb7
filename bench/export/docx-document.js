// Builds the Word export's document with the npm docx package from the same content and prints
// the median and minimum times. Usage: node docx-document.js <content.json> <out.docx> <runs>
'use strict';
const fs = require('fs');
const path = require('path');
const docx = require(path.join(__dirname, '..', '..', 'node_modules', 'docx'));
const { Document, Packer, Paragraph, TextRun, Table, TableRow, TableCell, WidthType, HeadingLevel,
    ShadingType } = docx;

function text(value, options = {}) { return new TextRun({ text: value, ...options }); }

function markdown(source) {
    // The same field texts, one paragraph per line: the peer gets plain paragraphs.
    return source.split('\n').filter((l) => l.trim() !== '').map((l) => new Paragraph({ children: [text(l)] }));
}

function factTable(facts, fill) {
    const rows = [];
    for (let i = 0; i < facts.length; i += 4) {
        const chunk = facts.slice(i, i + 4);
        while (chunk.length < 4) chunk.push(['', '']);
        const cell = (t, o) => new TableCell({
            width: { size: 2409, type: WidthType.DXA },
            shading: { type: ShadingType.CLEAR, color: 'auto', fill },
            children: [new Paragraph({ children: [text(t, o)] })],
        });
        rows.push(new TableRow({ cantSplit: true, children: chunk.map(([l]) => cell(l, { bold: true, allCaps: true, color: '667085', size: 15 })) }));
        rows.push(new TableRow({ cantSplit: true, children: chunk.map(([, v]) => cell(v, { bold: true, size: 20 })) }));
    }
    return new Table({ columnWidths: [2409, 2409, 2409, 2409], rows });
}

function build(content) {
    const children = [
        new Paragraph({ children: [text('Scénario pédagogique', { bold: true, allCaps: true })] }),
        new Paragraph({ heading: HeadingLevel.TITLE, children: [text(content.title)] }),
        new Paragraph({ children: [text(content.summary)] }),
        factTable(content.facts, 'F5F6F8'),
    ];
    for (const part of content.parts) {
        children.push(new Paragraph({ heading: HeadingLevel.HEADING_1, children: [text(`${part.number}. `, { color: '98A2B3' }), text(part.title)] }));
        children.push(new Paragraph({ children: [text(part.summary, { color: '667085' })] }));
        if (part.objectives) {
            children.push(new Paragraph({ heading: HeadingLevel.HEADING_3, children: [text('Objectifs')] }));
            children.push(...markdown(part.objectives));
        }
        for (const step of part.steps) {
            children.push(new Paragraph({ heading: HeadingLevel.HEADING_2, shading: { type: ShadingType.CLEAR, color: 'auto', fill: 'E3F8F6' }, children: [text(`${step.number} `), text(step.typeLabel)] }));
            if (step.title) children.push(new Paragraph({ children: [text(step.title, { bold: true, size: 22 })] }));
            const facts = step.facts.slice();
            if (step.competencies) facts.push(['Compétences', step.competencies]);
            children.push(factTable(facts, 'F3FCFB'));
            for (const field of [step.description, step.instructions, step.notes]) children.push(...markdown(field));
        }
    }
    return new Document({ creator: 'Lumetra', title: content.title, sections: [{ children }] });
}

async function main() {
    const [contentPath, outPath, runsText] = process.argv.slice(2);
    const content = JSON.parse(fs.readFileSync(contentPath, 'utf8'));
    const runs = Number(runsText || 5);
    const times = [];
    let bytes;
    for (let i = 0; i < runs; ++i) {
        const start = process.hrtime.bigint();
        bytes = await Packer.toBuffer(build(content));
        times.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    fs.writeFileSync(outPath, bytes);
    times.sort((a, b) => a - b);
    const median = times[Math.floor(times.length / 2)];
    console.log(`docx: ${median.toFixed(1)} ms median, ${times[0].toFixed(1)} ms min of ${runs} (${bytes.length} bytes)`);
}

main().catch((e) => { console.error(e); process.exit(1); });
