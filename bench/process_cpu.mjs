// CPU time of the processes started under this one (the browser's and the server's), so that
// benchmarks on a busy machine can compare work done rather than wall time alone.
import { readdirSync, readFileSync } from 'node:fs';

const TICK_MS = 10;  // USER_HZ of 100, as on every Linux the team uses

// Milliseconds of user + system time used so far by every live descendant of this process.
export function cpuOfChildren() {
  return usageOfChildren().cpu;
}

// {cpu: milliseconds of user + system time, faults: minor page faults} so far, summed over
// every live descendant of this process. On a virtual machine a fault on fresh memory can cost
// far more than the work done with the page, so the count shows where such time goes.
export function usageOfChildren() {
  const parents = new Map();
  const cpu = new Map();
  const faults = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      cpu.set(Number(name), (Number(fields[11]) + Number(fields[12])) * TICK_MS);
      faults.set(Number(name), Number(fields[7]));
    } catch {
      // the process ended meanwhile
    }
  }
  const total = { cpu: 0, faults: 0 };
  for (const [pid, ms] of cpu) {
    for (let p = parents.get(pid); p; p = parents.get(p)) {
      if (p === process.pid) {
        total.cpu += ms;
        total.faults += faults.get(pid);
        break;
      }
    }
  }
  return total;
}

// Milliseconds of user + system time one process has used so far.
export function cpuOf(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) * TICK_MS;
}
