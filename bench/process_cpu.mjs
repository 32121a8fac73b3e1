// CPU time of the processes started under this one (the browser's and the server's), so that
// benchmarks on a busy machine can compare work done rather than wall time alone.
import { readdirSync, readFileSync } from 'node:fs';

const TICK_MS = 10;  // USER_HZ of 100, as on every Linux the team uses

// Milliseconds of user + system time used so far by every live descendant of this process.
export function cpuOfChildren() {
  const parents = new Map();
  const cpu = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      cpu.set(Number(name), (Number(fields[11]) + Number(fields[12])) * TICK_MS);
    } catch {
      // the process ended meanwhile
    }
  }
  let total = 0;
  for (const [pid, ms] of cpu) {
    for (let p = parents.get(pid); p; p = parents.get(p)) {
      if (p === process.pid) {
        total += ms;
        break;
      }
    }
  }
  return total;
}
