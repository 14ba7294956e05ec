-- wrk script: posts the photos of a folder to /v1/check in turn, optionally pausing between
-- requests on each connection, and prints one summary line with the answers by status.
--   wrk ... -s post_photos.lua http://127.0.0.1:PORT -- PHOTO_DIR [DELAY_MS]

local threads = {}

function setup(thread)
   table.insert(threads, thread)
   thread:set("id", #threads)
end

function init(args)
   local dir = args[1]
   pause = tonumber(args[2] or "0")
   requests = {}
   local list = io.popen('ls "' .. dir .. '"')
   for name in list:lines() do
      local file = name:lower():match("%.jpe?g$") and io.open(dir .. "/" .. name, "rb")
      if file then
         local body = file:read("*a")
         file:close()
         table.insert(requests, wrk.format("POST", "/v1/check", { ["Content-Type"] = "image/jpeg" }, body))
      end
   end
   list:close()
   -- Threads start at different photos so that the mix is the same at every moment.
   next_request = (id * 7) % #requests
   statuses = {}
end

function request()
   next_request = next_request % #requests + 1
   return requests[next_request]
end

function delay()
   return pause
end

function response(status, headers, body)
   statuses[status] = (statuses[status] or 0) + 1
end

function done(summary, latency, requests)
   local counts = {}
   for _, thread in ipairs(threads) do
      for status, count in pairs(thread:get("statuses")) do
         counts[status] = (counts[status] or 0) + count
      end
   end
   local other = 0
   for status, count in pairs(counts) do
      if status ~= 200 and status ~= 503 then other = other + count end
   end
   local e = summary.errors
   io.write(string.format(
      "RESULT requests=%d seconds=%.3f rate=%.2f p50_ms=%.2f p99_ms=%.2f s200=%d s503=%d other=%d " ..
      "connect=%d read=%d write=%d timeout=%d\n",
      summary.requests, summary.duration / 1e6, summary.requests / (summary.duration / 1e6),
      latency:percentile(50) / 1000, latency:percentile(99) / 1000,
      counts[200] or 0, counts[503] or 0, other, e.connect, e.read, e.write, e.timeout))
end
