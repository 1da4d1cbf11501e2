#!/usr/bin/env python3
"""Peers of the hot-path table, printed as "key seconds" lines: online backprop 256-512-256
in PyTorch on the CPU (batch 1, SGD, sigmoid units, squared error) on 1 and all threads, and
a numeric for loop in python3 (seconds per pass)."""
import sys
import time

n_all = int(sys.argv[1]) if len(sys.argv) > 1 else 1
quick = "--quick" in sys.argv


def best(f, reps=5):
    f()
    b = 1e30
    for _ in range(reps):
        t0 = time.perf_counter()
        f()
        b = min(b, time.perf_counter() - t0)
    return b


n = 200000 if quick else 2000000


def loop():
    s = 0.0
    for i in range(n):
        s += i * 0.5
    return s


print("python_loop", best(loop, 3) / n)
sys.stdout.flush()

try:
    import torch
except Exception:
    sys.exit(0)

for thr in sorted({1, n_all}):
    torch.set_num_threads(thr)
    torch.manual_seed(0)
    model = torch.nn.Sequential(torch.nn.Linear(256, 512), torch.nn.Sigmoid(),
                                torch.nn.Linear(512, 256), torch.nn.Sigmoid())
    opt = torch.optim.SGD(model.parameters(), lr=0.1)
    x = torch.tensor([[1.0 if i % 3 else 0.0 for i in range(256)]])
    t = torch.tensor([[1.0 if i % 2 else 0.0 for i in range(256)]])
    loss_fn = torch.nn.MSELoss(reduction="sum")
    reps = 200

    def train():
        for _ in range(reps):
            opt.zero_grad()
            loss = loss_fn(model(x), t)
            loss.backward()
            opt.step()

    print("torch_bp_256_512_256_t%d" % thr, best(train, 3) / reps)
    sys.stdout.flush()
