// Writes a table (JSON array of rows of strings) to .xlsx with exceljs and prints the median time.
// Usage: node exceljs-table.js <table.json> <out.xlsx> <runs>
'use strict';
const fs = require('fs');
const path = require('path');
const ExcelJS = require(path.join(__dirname, '..', '..', 'node_modules', 'exceljs'));

async function main() {
    const [tablePath, outPath, runsText] = process.argv.slice(2);
    const table = JSON.parse(fs.readFileSync(tablePath, 'utf8'));
    const runs = Number(runsText || 5);
    const times = [];
    let bytes;
    for (let i = 0; i < runs; ++i) {
        const start = process.hrtime.bigint();
        const workbook = new ExcelJS.Workbook();
        const sheet = workbook.addWorksheet('Scénario');
        sheet.addRows(table);
        bytes = await workbook.xlsx.writeBuffer();
        times.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    fs.writeFileSync(outPath, bytes);
    times.sort((a, b) => a - b);
    const median = times[Math.floor(times.length / 2)];
    console.log(`exceljs: ${median.toFixed(1)} ms median of ${runs} (${bytes.length} bytes)`);
}

main().catch((e) => { console.error(e); process.exit(1); });
