// Plays the blocks of music the page posts, in order, and reports how many
// frames it has played (and the loudest sample since its last report) about
// every 12 ms. Until the page says start, and after it says close, it plays
// silence; each opening of the output has its own number, so that blocks and
// reports of an earlier opening are told apart.
class ShowAudio extends AudioWorkletProcessor {
  constructor() {
    super();
    this.opening = 0;
    this.running = false;
    this.blocks = [];
    this.offset = 0;   // frames of blocks[0] already played
    this.played = 0;
    this.peak = 0;
    this.quanta = 0;
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(m) {
    if (m.type === 'open') {
      this.opening = m.opening;
      this.running = false;
      this.blocks = [];
      this.offset = 0;
      this.played = 0;
    } else if (m.opening !== this.opening) {
      return;
    } else if (m.type === 'start') {
      this.running = true;
      this.report();
    } else if (m.type === 'close') {
      this.running = false;
      this.blocks = [];
    } else if (m.type === 'push') {
      this.blocks.push(m);
    }
  }

  report() {
    this.port.postMessage({ opening: this.opening, played: this.played, peak: this.peak });
    this.peak = 0;
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    let at = 0;
    while (this.running && at < left.length && this.blocks.length > 0) {
      const block = this.blocks[0];
      const n = Math.min(left.length - at, block.left.length - this.offset);
      for (let i = 0; i < n; ++i) {
        const l = block.left[this.offset + i], r = block.right[this.offset + i];
        left[at + i] = l;
        right[at + i] = r;
        this.peak = Math.max(this.peak, Math.abs(l), Math.abs(r));
      }
      at += n;
      this.offset += n;
      this.played += n;
      if (this.offset === block.left.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    left.fill(0, at);
    if (right !== left) right.fill(0, at);
    if (this.running && ++this.quanta % 4 === 0) this.report();
    return true;
  }
}

registerProcessor('show-audio', ShowAudio);
