// CountingTimer: the machinery that CountDown and CountUp share; not used on its own.
//
// It keeps the start time, the pause bookkeeping and the runtime's repeating timer, and on each
// timer event asks the subclass for the unrounded count after the time counted so far.
// Counting time is the clock since the first start() after a reset, less the time spent
// stopped, so a stopped timer started again carries on where it stopped.
#pragma once
#include <cstdint>
#include <memory>

#include "lib/timing/ITimer.hpp"
#include "runtime/core/RepeatingTimer.hpp"

class CountingTimer : public ITimer {
 public:
  ~CountingTimer() override;
  CountingTimer(const CountingTimer&) = delete;
  CountingTimer& operator=(const CountingTimer&) = delete;

  void start() override;
  void stop() override;
  void reset() override;

  int32_t time() const override { return _time; }
  uint32_t from() const override { return _from; }
  void setFrom(uint32_t value) override { _from = value; }
  uint32_t to() const override { return _to; }
  void setTo(uint32_t value) override { _to = value; }
  uint32_t id() const override { return _id; }
  void setId(uint32_t value) override { _id = value; }

  uint32_t tickLength() const { return _tickLength; }
  bool running() const { return _running; }

 protected:
  CountingTimer(uint32_t from, uint32_t to, uint32_t tickLength, uint32_t id);

  // The count after `counted` ms of counting, before rounding to the tick.
  virtual int64_t countAfter(uint32_t counted) const = 0;
  // Whether `time` has reached the end of the count.
  virtual bool reached(int64_t time) const = 0;

 private:
  void onTimerEvent();

  int32_t _time;
  uint32_t _from;
  uint32_t _to;
  uint32_t _tickLength;
  uint32_t _id;
  uint32_t _startTime = 0;     // clock at the first start() after a reset
  uint32_t _pauseTime = 0;     // clock at the last stop()
  uint32_t _pauseOffset = 0;   // ms spent stopped since the first start()
  bool _running = false;
  bool _paused = false;   // stopped after having run, so start() resumes
  rt::RepeatingTimer _timer;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);   // false once destroyed
};
