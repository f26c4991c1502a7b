// Runs SQL statements in DuckDB on a database file, as one whole process,
// for bench/peers.py: node peer_duckdb.js DATABASE SQL [SQL ...]
// Rows a statement returns are printed as tab-separated lines.
"use strict";
const { DuckDBInstance } = require("@duckdb/node-api");

async function main() {
    const [database, ...statements] = process.argv.slice(2);
    const instance = await DuckDBInstance.create(database);
    const connection = await instance.connect();
    for (const sql of statements) {
        const result = await connection.runAndReadAll(sql);
        for (const row of result.getRows()) process.stdout.write(row.join("\t") + "\n");
    }
}

main().catch((e) => {
    process.stderr.write(String(e) + "\n");
    process.exit(1);
});
